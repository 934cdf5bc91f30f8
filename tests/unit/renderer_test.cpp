#include "terminal/renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <array>

#include <vector>
#include <vterm.h>

#include <random>
#include <string>

#include "base/cp437.h"

namespace celbox {
namespace {

constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A real terminal emulator as the oracle: what it shows after the renderer's bytes.
class Screen {
 public:
  explicit Screen(int rows = 25) : vt_(vterm_new(rows, 80)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Screen() { vterm_free(vt_); }
  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return c;
  }
  static int pc(const VTermColor& colour) {
    // The terminal's own default colours are none of the PC's, though they may look alike.
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -2;
    if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
      return kAnsiToPc[colour.indexed.idx & 7] + (colour.indexed.idx & 8);
    }
    if (VTERM_COLOR_IS_RGB(&colour)) {
      return (colour.rgb.red << 16) | (colour.rgb.green << 8) | colour.rgb.blue;
    }
    return -1;
  }
  VTermPos cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

bool IsBlank(char32_t glyph) {
  return glyph == 0 || glyph == U' ' || glyph == U'\u00A0';  // 0: an erased cell
}

// The terminal looks exactly like the frame's first `rows` rows: the glyph, colours and blink of
// every cell, where a blank shows nothing but its background; with iCE colours bit 7 is a bright
// background and nothing blinks.
void ExpectShows(const Screen& screen, const Frame& frame, int rows = 25) {
  int mismatches = 0;
  for (int row = 1; row <= rows && mismatches < 5; ++row) {
    for (int column = 1; column <= 80 && mismatches < 5; ++column) {
      Cell want = frame.cells[row - 1][column - 1];
      VTermScreenCell got = screen.cell(row, column);
      char32_t glyph = Cp437ToUnicode(want.ch);
      int background = ((want.attr >> 4) & 7) | (frame.ice && (want.attr & 0x80) ? 8 : 0);
      int blink = frame.ice ? 0 : want.attr >> 7;
      bool sameBackground = Screen::pc(got.bg) == background;
      bool same = IsBlank(glyph) ? IsBlank(got.chars[0]) && sameBackground
                                 : got.chars[0] == glyph && sameBackground &&
                                       Screen::pc(got.fg) == (want.attr & 15) &&
                                       static_cast<int>(got.attrs.blink) == blink;
      if (!same) {
        ++mismatches;
        ADD_FAILURE() << "row " << row << " column " << column << ": want code " << int(want.ch)
                      << " attr " << int(want.attr) << ", got U+" << std::hex << got.chars[0]
                      << std::dec << " fg " << Screen::pc(got.fg) << " bg " << Screen::pc(got.bg)
                      << " blink " << got.attrs.blink;
      }
    }
  }
}

Frame EveryCodeAndAttribute() {
  Frame f;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      int i = row * kColumns + column;
      f.cells[row][column] = Cell{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7)};
    }
  }
  return f;
}

TEST(Renderer, FullFrameShowsEveryGlyphColourAndBlink) {
  Screen screen;
  Renderer renderer(false);
  std::string out;
  Frame frame = EveryCodeAndAttribute();
  renderer.render(frame, 25, out);
  screen.feed(out);
  ExpectShows(screen, frame);
  EXPECT_TRUE(out.starts_with("\x1b[?2026h"));
  EXPECT_TRUE(out.ends_with("\x1b[?2026l"));
  EXPECT_EQ(out.find("\x1b[38;2"), std::string::npos) << "16 colours only";
}

// Written out, not derived from a table the renderer shares: PC blue is ANSI blue (34), PC red
// is 31, bright foregrounds are 90..97, and bit 7 is blink (SGR 5), never a bright background.
// (The first frame clears the screen in black, so black backgrounds are not sent again.)
TEST(Renderer, PcColoursGoOutInAnsiOrder) {
  struct Case {
    uint8_t attribute;
    std::string_view sgr;
  };
  for (const Case& c :
       {Case{0x41, "\x1b[34;41m"}, Case{0x36, "\x1b[33;46m"}, Case{0x1C, "\x1b[91;44m"},
        Case{0x6E, "\x1b[93;43m"}, Case{0xF0, "\x1b[5;30;47m"}, Case{0x87, "\x1b[5;37m"}}) {
    Renderer renderer(false);
    Frame frame;
    frame.cells[0][0] = Cell{'A', c.attribute};
    std::string out;
    renderer.render(frame, 25, out);
    EXPECT_NE(out.find(std::string(c.sgr) + "A"), std::string::npos)
        << "attribute " << int(c.attribute);
  }
}

// With iCE colours bit 7 is one of the bright backgrounds 100..107, in every cell of a full
// frame, and a change of mode shows every cell anew.
TEST(Renderer, IceColoursShowBitSevenAsABrightBackground) {
  struct Case {
    uint8_t attribute;
    std::string_view sgr;
  };
  for (const Case& c : {Case{0xF0, "\x1b[30;107m"}, Case{0x87, "\x1b[37;100m"},
                        Case{0x9E, "\x1b[93;104m"}, Case{0x41, "\x1b[34;41m"}}) {
    Renderer renderer(false);
    Frame frame;
    frame.ice = true;
    frame.cells[0][0] = Cell{'A', c.attribute};
    std::string out;
    renderer.render(frame, 25, out);
    EXPECT_NE(out.find(std::string(c.sgr) + "A"), std::string::npos)
        << "attribute " << int(c.attribute);
    EXPECT_EQ(out.find("\x1b[5"), std::string::npos) << "nothing blinks";
  }

  Screen screen;
  Renderer renderer(false);
  Frame frame = EveryCodeAndAttribute();
  std::string out;
  renderer.render(frame, 25, out);
  screen.feed(out);
  for (bool ice : {true, false, true}) {
    frame.ice = ice;
    out.clear();
    renderer.render(frame, 25, out);
    screen.feed(out);
    ExpectShows(screen, frame);
  }
}

TEST(Renderer, TrueColourSendsTheVgaValues) {
  Screen screen;
  Renderer renderer(true);
  std::string out;
  Frame frame;
  frame.cells[0][0] = Cell{'A', 0x1E};  // yellow on blue
  frame.cells[0][1] = Cell{'B', 0x06};  // brown, the one colour that is not a plain mix
  renderer.render(frame, 25, out);
  screen.feed(out);
  EXPECT_EQ(Screen::pc(screen.cell(1, 1).fg), 0xFFFF55);
  EXPECT_EQ(Screen::pc(screen.cell(1, 1).bg), 0x0000AA);
  EXPECT_EQ(Screen::pc(screen.cell(1, 2).fg), 0xAA5500);
  EXPECT_NE(out.find("38;2;255;255;85"), std::string::npos);

  // The bright backgrounds of iCE colours, exactly.
  frame.ice = true;
  frame.cells[0][2] = Cell{'C', 0xE0};
  out.clear();
  renderer.render(frame, 25, out);
  screen.feed(out);
  EXPECT_EQ(Screen::pc(screen.cell(1, 3).bg), 0xFFFF55);
  EXPECT_EQ(screen.cell(1, 3).attrs.blink, 0u);
}

// Random changes, also of pictures made mostly of blanks (runs to erase, invisible foregrounds),
// and repaints from scratch, on terminals that erase in the background colour or not, as wide as
// the frame or wider: the terminal always looks like the frame, and what lies beyond the frame's
// columns keeps the terminal's own colours.
TEST(Renderer, DiffsKeepTheTerminalLookingLikeTheFrame) {
  struct Case {
    const char* name;
    bool backgroundErase;
    int columns;
    bool blocky;
    bool ice = false;
  };
  for (const Case& c :
       {Case{"any cells", true, 80, false}, Case{"blanks", true, 80, true},
        Case{"blanks, no bce", false, 80, true}, Case{"blanks, wider terminal", true, 100, true},
        Case{"blanks in iCE colours", true, 80, true, true}}) {
    SCOPED_TRACE(c.name);
    VTerm* vt = vterm_new(25, c.columns);
    vterm_set_utf8(vt, 1);
    VTermScreen* vts = vterm_obtain_screen(vt);
    vterm_screen_reset(vts, 1);
    auto feed = [&](const std::string& bytes) {
      vterm_input_write(vt, bytes.data(), bytes.size());
    };
    Screen screen;  // the same bytes on an 80-column terminal, for ExpectShows
    Renderer renderer(false, c.backgroundErase);
    std::mt19937 random(7);
    auto randomCell = [&] {
      if (!c.blocky || random() % 8 == 0) {
        return Cell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
      }
      constexpr uint8_t kBlanks[] = {0, ' ', 255};
      uint8_t background = random() % 4 == 0 ? 0x10 : 0x00;  // mostly black, some blue
      return Cell{kBlanks[random() % 3], static_cast<uint8_t>(background | (random() & 0x8F))};
    };
    Frame frame;
    frame.ice = c.ice;
    for (auto& row : frame.cells) {
      for (Cell& cell : row) cell = randomCell();
    }
    std::string out;
    for (int step = 0; step < 200; ++step) {
      int changes = step % 10 == 0 ? 500 : static_cast<int>(random() % 4);
      for (int i = 0; i < changes; ++i)
        frame.cells[random() % kRows][random() % kColumns] = randomCell();
      if (c.blocky && step % 25 == 5) {
        // A row blanked from some column to its end.
        auto& row = frame.cells[random() % kRows];
        for (std::size_t column = random() % kColumns; column < kColumns; ++column) {
          row[column] = Cell{' ', static_cast<uint8_t>(random() & 0x1F)};
        }
      }
      if (step % 50 == 49) renderer.invalidate();
      frame.cursorShown = random() % 3 == 0;
      frame.cursorRow = 1 + static_cast<int>(random() % 25);
      frame.cursorColumn = 1 + static_cast<int>(random() % 81);
      out.clear();
      renderer.render(frame, 25, out, c.columns == kColumns);
      screen.feed(out);
      feed(out);
      ExpectShows(screen, frame);
      for (int row = 0; row < 25 && c.columns > kColumns; ++row) {
        VTermScreenCell beyond{};
        vterm_screen_get_cell(vts, VTermPos{row, c.columns - 1}, &beyond);
        ASSERT_EQ(Screen::pc(beyond.bg), -2) << "row " << row + 1 << " beyond the frame";
      }
      if (HasFailure()) break;
    }
    vterm_free(vt);
  }
}

// The drawing's rows moved up or down by a few: the terminal scrolls them in a region of rows 1
// to 21, and only the rows that come in are sent; the screen then looks like the frame, also
// with and without the terminal's background erase, and rows 22 to 25 stay where they are.
TEST(Renderer, ThePageMovedByAFewRowsIsScrolledInARegion) {
  for (bool backgroundErase : {true, false}) {
    SCOPED_TRACE(backgroundErase ? "bce" : "no bce");
    Screen screen;
    Renderer renderer(false, backgroundErase);
    std::mt19937 random(11);
    // 60 rows of a drawing, each unlike the others, and the bar below the page.
    std::vector<std::array<Cell, kColumns>> drawing(60);
    for (auto& row : drawing) {
      for (Cell& cell : row) {
        cell = Cell{static_cast<uint8_t>('a' + random() % 26), static_cast<uint8_t>(random())};
      }
    }
    Frame frame;
    auto show = [&](int top) {
      for (int row = 0; row < 21; ++row) frame.cells[row] = drawing[top + row];
      for (int row = 21; row < kRows; ++row) frame.cells[row].fill(Cell{'=', 0x1E});
    };
    show(0);
    std::string out;
    renderer.render(frame, 25, out);
    screen.feed(out);
    int top = 0;
    for (int shift : {1, 1, 3, -1, -3, 10, -10, 2}) {
      top += shift;
      show(top);
      out.clear();
      renderer.render(frame, 25, out);
      screen.feed(out);
      ExpectShows(screen, frame);
      EXPECT_NE(out.find("\x1b[1;21r"), std::string::npos) << shift;
      // The rows that come in, and not the others: some 20 bytes a cell at most.
      EXPECT_LT(out.size(), static_cast<std::size_t>(std::abs(shift)) * kColumns * 20 + 64)
          << shift;
    }
  }
}

// What nobody can see is not sent: blanks whose foreground or blink changed, a blank that became
// another blank of the same background.
TEST(Renderer, InvisibleChangesSendNothing) {
  Renderer renderer(false);
  Frame frame;
  frame.cells[3][3] = Cell{'A', 0x07};
  std::string out;
  renderer.render(frame, 25, out);
  for (auto& row : frame.cells) row.fill(Cell{' ', 0x0F});
  frame.cells[3][3] = Cell{'A', 0x07};
  frame.cells[0][0] = Cell{0, 0x8C};
  frame.cells[0][1] = Cell{255, 0x03};
  out.clear();
  renderer.render(frame, 25, out);
  EXPECT_EQ(out, "");
  frame.cells[0][1] = Cell{' ', 0x13};  // a blue background shows
  renderer.render(frame, 25, out);
  EXPECT_EQ(out, "\x1b[1;2H\x1b[44m ");
}

// A repaint from scratch clears in the background most blanks have and paints only what differs;
// rows that end in blanks of another colour are erased to their end. Without background erase,
// every cell is written after a clear in the terminal's own colours.
TEST(Renderer, ARepaintClearsInTheCommonestBackground) {
  Frame frame;
  for (auto& row : frame.cells) row.fill(Cell{' ', 0x1E});    // blue
  for (Cell& cell : frame.cells[24]) cell = Cell{' ', 0x40};  // a red bottom row
  frame.cells[2][4] = Cell{'x', 0x1E};
  Renderer renderer(false);
  std::string out;
  renderer.render(frame, 25, out);
  EXPECT_EQ(out, "\x1b[0;44m\x1b[H\x1b[2J\x1b[3;5H\x1b[93mx\x1b[25H\x1b[41m\x1b[K\x1b[?25l");
  Screen screen;
  screen.feed(out);
  ExpectShows(screen, frame);

  Renderer plain(false, false);
  out.clear();
  plain.render(frame, 25, out);
  EXPECT_TRUE(out.starts_with("\x1b[?2026h\x1b[0m\x1b[H\x1b[2J"));
  EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(out.find('X'), std::string::npos) << "no erase of characters";
  Screen other;
  other.feed(out);
  ExpectShows(other, frame);
}

// The cursor takes the shortest move from where the last cell left it (row 10, column 11).
TEST(Renderer, TheCursorTakesTheShortestMove) {
  struct Case {
    int row, column;
    std::string_view move;
  };
  for (const Case& c :
       {Case{10, 11, ""}, Case{10, 14, "\x1b[3C"}, Case{10, 12, "\x1b[C"}, Case{10, 9, "\b\b"},
        Case{10, 1, "\r"}, Case{10, 3, "\x1b[8D"}, Case{11, 11, "\n"}, Case{11, 1, "\n\r"},
        Case{9, 11, "\x1b[A"}, Case{20, 11, "\x1b[10B"}, Case{2, 70, "\x1b[2;70H"},
        Case{1, 1, "\x1b[H"}, Case{10, 60, "\x1b[49C"}}) {
    Renderer renderer(false);
    Frame frame;
    frame.cells[9][9] = Cell{'a', 7};
    std::string out;
    renderer.render(frame, 25, out);
    frame.cells[c.row - 1][c.column - 1] = Cell{'c', 7};
    out.clear();
    renderer.render(frame, 25, out);
    EXPECT_EQ(out, std::string(c.move) + "c") << c.row << "," << c.column;
  }
}

// A terminal not in UTF-8 gets one byte a cell: Latin-1 where it has the glyph, the line-drawing
// set for the box pieces and shades, the nearest ASCII else; no frame leaves the set in force.
TEST(Renderer, ATerminalNotInUtf8GetsOneByteACell) {
  Renderer renderer(false);
  renderer.drawNarrow(true);
  Frame frame;
  std::string out;
  renderer.render(frame, 25, out);
  out.clear();
  const uint8_t codes[] = {218, 205, 'A', 130, 177, 1, 24, 219, 187};
  for (std::size_t i = 0; i < std::size(codes); ++i) frame.cells[1][i] = Cell{codes[i], 0x07};
  renderer.render(frame, 25, out);
  EXPECT_NE(out.find("\x1b(0lq\x1b(BA\xe9\x1b(0a\x1b(Bo^#\x1b(0k\x1b(B"), std::string::npos)
      << out;
  for (int code = 0; code < 256; ++code) {
    frame.cells[3 + code / 80][code % 80] = Cell{static_cast<uint8_t>(code), 0x07};
  }
  out.clear();
  renderer.render(frame, 25, out);
  EXPECT_GT(out.rfind("\x1b(B"), out.rfind("\x1b(0")) << "the line-drawing set left in force";
  for (unsigned char byte : out) EXPECT_TRUE(byte < 0x80 || byte >= 0xA0) << int(byte);
  EXPECT_EQ(out.find("\xE2\x94"), std::string::npos) << "a box piece in UTF-8";
}

TEST(Renderer, AOneCellChangeSendsOnlyThatCell) {
  Renderer renderer(false);
  Frame frame;
  std::string out;
  renderer.render(frame, 25, out);
  out.clear();
  renderer.render(frame, 25, out);
  EXPECT_EQ(out, "") << "nothing changed, nothing sent";

  frame.cells[4][9] = Cell{219, 0x0F};  // a white full block at row 5, column 10
  renderer.render(frame, 25, out);
  EXPECT_EQ(out, "\x1b[5;10H\x1b[97m\xE2\x96\x88") << "a short frame goes out bare";

  out.clear();
  frame.cells[4][10] = Cell{219, 0x0F};  // its neighbour: no move, no colour
  frame.cells[4][14] = Cell{'x', 0x0F};  // a short jump along the row
  renderer.render(frame, 25, out);
  EXPECT_EQ(out, "\xE2\x96\x88\x1b[3Cx");
}

TEST(Renderer, CursorIsShownAtTheFrameCursorAsASteadyUnderline) {
  Screen screen;
  Renderer renderer(false);
  Frame frame;
  frame.cursorShown = true;
  frame.cursorRow = 7;
  frame.cursorColumn = 81;  // past the end of the row: shown in column 80
  std::string out;
  renderer.render(frame, 25, out);
  screen.feed(out);
  EXPECT_EQ(screen.cursor().row, 6);
  EXPECT_EQ(screen.cursor().col, 79);
  EXPECT_NE(out.find("\x1b[4 q"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);

  out.clear();
  frame.cursorShown = false;
  renderer.render(frame, 25, out);
  EXPECT_EQ(out, "\x1b[?25l");
}

TEST(Renderer, TwentyFourRowsShowRowsOneToTwentyFour) {
  Screen screen(24);
  Renderer renderer(false);
  Frame frame = EveryCodeAndAttribute();
  std::string out;
  renderer.render(frame, 25, out);
  out.clear();
  renderer.render(frame, 24, out);  // the window shrank: a full repaint of what fits
  screen.feed(out);
  ExpectShows(screen, frame, 24);
  Screen taller(25);
  taller.feed(out);
  for (int column = 1; column <= 80; ++column) {
    ASSERT_EQ(taller.cell(25, column).chars[0], 0u) << "row 25 is never drawn; column " << column;
  }

  out.clear();
  renderer.invalidate();
  renderer.render(frame, 24, out);
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "invalidated: cleared and repainted";
}

// A drawing's own palette (from its file): exact in 24-bit colour, else the nearest of the
// terminal's sixteen; a new palette repaints every cell.
TEST(Renderer, AFramesOwnPaletteShowsExactlyOrAsTheNearestOfSixteen) {
  std::array<uint32_t, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = 0x102030 * static_cast<uint32_t>(i);
  palette[1] = 0xF01010;   // colour 1, blue on the VGA, a red here
  palette[14] = 0x2020E0;  // colour 14, yellow on the VGA, a blue here
  Frame frame;
  frame.cells[0][0] = Cell{'A', 0x1E};
  frame.palette = palette;
  for (bool trueColour : {true, false}) {
    SCOPED_TRACE(trueColour ? "24-bit" : "16 colours");
    Screen screen;
    Renderer renderer(trueColour);
    std::string out;
    renderer.render(frame, 25, out);
    screen.feed(out);
    // The nearest of the sixteen: blue for the foreground, red for the background, where the
    // VGA's own colours 14 and 1 would be yellow and blue.
    EXPECT_EQ(Screen::pc(screen.cell(1, 1).fg), trueColour ? 0x2020E0 : 1);
    EXPECT_EQ(Screen::pc(screen.cell(1, 1).bg), trueColour ? 0xF01010 : 4);
  }
  Screen screen;
  Renderer renderer(true);
  std::string out;
  renderer.render(frame, 25, out);
  frame.palette.reset();
  out.clear();
  renderer.render(frame, 25, out);
  screen.feed(out);
  EXPECT_EQ(Screen::pc(screen.cell(1, 1).fg), 0xFFFF55);  // the VGA's again
}

}  // namespace
}  // namespace celbox
