#include "host/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <random>
#include <string>

#include "host/cp437.h"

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

// The terminal shows exactly the frame's first `rows` rows, glyph, colours and blink.
void ExpectShows(const Screen& screen, const Frame& frame, int rows = 25) {
  int mismatches = 0;
  for (int row = 1; row <= rows && mismatches < 5; ++row) {
    for (int column = 1; column <= 80 && mismatches < 5; ++column) {
      Cell want = frame.cells[row - 1][column - 1];
      VTermScreenCell got = screen.cell(row, column);
      char32_t glyph = Cp437ToUnicode(want.ch);
      bool same = got.chars[0] == glyph && Screen::pc(got.fg) == (want.attr & 15) &&
                  Screen::pc(got.bg) == ((want.attr >> 4) & 7) &&
                  got.attrs.blink == (want.attr >> 7);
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
TEST(Renderer, PcColoursGoOutInAnsiOrder) {
  struct Case {
    uint8_t attribute;
    std::string_view sgr;
  };
  for (const Case& c :
       {Case{0x41, "\x1b[34;41m"}, Case{0x36, "\x1b[33;46m"}, Case{0x1C, "\x1b[91;44m"},
        Case{0x6E, "\x1b[93;43m"}, Case{0xF0, "\x1b[5;30;47m"}, Case{0x87, "\x1b[5;37;40m"}}) {
    Renderer renderer(false);
    Frame frame;
    frame.cells[0][0] = Cell{'A', c.attribute};
    std::string out;
    renderer.render(frame, 25, out);
    EXPECT_NE(out.find(std::string(c.sgr) + "A"), std::string::npos)
        << "attribute " << int(c.attribute);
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
}

TEST(Renderer, DiffsKeepTheTerminalEqualToTheFrame) {
  Screen screen;
  Renderer renderer(false);
  std::mt19937 random(7);
  Frame frame = EveryCodeAndAttribute();
  std::string out;
  renderer.render(frame, 25, out);
  screen.feed(out);
  for (int step = 0; step < 200; ++step) {
    int changes = step % 10 == 0 ? 500 : static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      Cell& c = frame.cells[random() % kRows][random() % kColumns];
      c = Cell{static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
    }
    frame.cursorShown = random() % 3 == 0;
    frame.cursorRow = 1 + static_cast<int>(random() % 25);
    frame.cursorColumn = 1 + static_cast<int>(random() % 81);
    out.clear();
    renderer.render(frame, 25, out);
    screen.feed(out);
    ExpectShows(screen, frame);
    if (HasFailure()) return;
  }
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
  EXPECT_EQ(out, "\x1b[?2026h\x1b[5;10H\x1b[97m\xE2\x96\x88\x1b[?2026l");

  out.clear();
  frame.cells[4][10] = Cell{219, 0x0F};  // its neighbour: no move, no colour
  frame.cells[4][14] = Cell{'x', 0x0F};  // a short jump along the row
  renderer.render(frame, 25, out);
  EXPECT_EQ(out, "\x1b[?2026h\xE2\x96\x88\x1b[3Cx\x1b[?2026l");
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
  EXPECT_EQ(out, "\x1b[?2026h\x1b[?25l\x1b[?2026l");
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

}  // namespace
}  // namespace celbox
