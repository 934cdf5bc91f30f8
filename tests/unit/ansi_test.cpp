#include "art/ansi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "base/pc_colours.h"
#include "base/sauce.h"
#include "base/visible_text.h"
#include "art/formats.h"
#include "support/drawing_grid.h"

namespace celbox {
namespace {

using testing::Grid;

Grid BlankGrid() {
  Grid grid;
  grid.fill(Cell{32, 0x0F});
  return grid;
}

// A file's picture as a retrieve of an ANSI file reads it.
Drawing Decode(std::string_view bytes) {
  return ReadDrawingBytes("PIC.ANS", bytes).drawing;
}

// A SAUCE record as a hand would write one: width, lines and comment lines given.
std::string Sauce(int width, int lines, int comments = 0, uint8_t dataType = 1,
                  uint8_t fileType = 1) {
  std::string sauce = "SAUCE00" + std::string(75, ' ') + "20240101";
  sauce += std::string(4, '\0');
  sauce += static_cast<char>(dataType);
  sauce += static_cast<char>(fileType);
  sauce += static_cast<char>(width & 0xFF);
  sauce += static_cast<char>(width >> 8);
  sauce += static_cast<char>(lines & 0xFF);
  sauce += static_cast<char>(lines >> 8);
  sauce += std::string(4, '\0');
  sauce += static_cast<char>(comments);
  sauce += '\0';
  sauce += std::string(22, '\0');
  return sauce;
}

struct Expected {
  int row, column;
  char ch;
  int attr;
};

// Every cell that the picture paints, checked, and every other cell still the untouched blank.
void ExpectPicture(const Drawing& grid, const std::vector<Expected>& cells,
                   const std::string& what) {
  Grid expected;
  expected.fill(Cell{32, 0x07});
  for (const Expected& e : cells) {
    expected[e.row - 1][e.column - 1] =
        Cell{static_cast<uint8_t>(e.ch), static_cast<uint8_t>(e.attr)};
  }
  for (int row = 1; row <= 21; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& got = grid.at(row, column);
      const Cell& want = expected[row - 1][column - 1];
      EXPECT_TRUE(got == want) << what << ": row " << row << " column " << column << " has "
                               << int(got.ch) << "/" << int(got.attr) << ", not " << int(want.ch)
                               << "/" << int(want.attr);
    }
  }
}

TEST(AnsiFileTest, ByteForByte) {
  Grid grid = BlankGrid();
  grid[0][0] = Cell{'A', 0x14};    // red on blue
  grid[0][1] = Cell{'B', 0x14};    // same colours: no sequence
  grid[0][2] = Cell{'C', 0x0E};    // bright yellow: bold and 33
  grid[0][3] = Cell{'D', 0xE1};    // blink, blue on brown
  grid[0][4] = Cell{' ', 0x60};    // a blank on a colour is kept
  grid[0][5] = Cell{' ', 0x07};    // trailing blanks on black are left out
  grid[0][6] = Cell{' ', 0x8C};    // even blinking ones
  grid[2][79] = Cell{0xDB, 0x0F};  // a full row has no line end: it wraps
  grid[4][9] = Cell{26, 0x0F};     // the arrows become triangles
  grid[4][10] = Cell{27, 0x0F};
  for (auto& cell : grid[20]) cell = Cell{'x', 0x4A};  // a full last row

  // A row that ends on a colour background is reset before its line end.
  std::string rows = "\x1b[0;31;44mAB\x1b[0;1;33;40mC\x1b[0;5;34;43mD\x1b[0;30;43m \x1b[0m\r\n";
  rows += "\r\n";
  rows += "\x1b[0;1;37;40m" + std::string(79, ' ') + "\xdb";
  // After a full row the next one starts with a character even when it is blank, so that a
  // terminal (which wraps late) and a viewer (which wraps at once) agree on its row.
  rows += " \r\n";
  rows += std::string(9, ' ') + "\x10\x11\r\n";
  for (int row = 6; row <= 20; ++row) rows += "\r\n";
  rows += "\x1b[0;1;32;41m" + std::string(80, 'x');
  rows += "\x1b[0m";

  std::string sauce = "SAUCE00" + std::string(75, ' ') + "20260314";
  uint32_t size = static_cast<uint32_t>(rows.size());
  for (int i = 0; i < 4; ++i) sauce += static_cast<char>((size >> (8 * i)) & 0xFF);
  // The flags: stretched pixels and the 8-pixel cells the window and the pictures draw.
  sauce += std::string("\x01\x01\x50\x00\x15\x00\x00\x00\x00\x00\x00\x0a", 12);
  sauce += std::string("IBM VGA") + std::string(15, '\0');
  ASSERT_EQ(sauce.size(), 128u);

  EXPECT_EQ(EncodeAnsiFile(grid, {2026, 3, 14}), rows + "\x1a" + sauce);

  std::string blank;
  for (int row = 1; row <= 21; ++row) blank += "\r\n";
  std::string file = EncodeAnsiFile(BlankGrid(), {987, 12, 1});
  EXPECT_EQ(file.substr(0, 46), blank + "\x1b[0m");
  EXPECT_EQ(file.substr(47 + 82, 12), std::string("09871201\x2e\0\0\0", 12));
  EXPECT_EQ(file.size(), 46u + 1 + 128);
}

TEST(AnsiFileTest, RoundTripOfEveryColourAndBlinkInEveryColumn) {
  // 256 attributes, a different one in each row of each column, over 13 drawings.
  for (int drawing = 0; drawing < 13; ++drawing) {
    Grid grid;
    for (int row = 0; row < 21; ++row) {
      for (int column = 0; column < 80; ++column) {
        int attr = (drawing * 21 + row + column * 7) % 256;
        int code = 33 + (row * 80 + column) % 223;  // every code that is neither blank nor control
        grid[row][column] = Cell{static_cast<uint8_t>(code), static_cast<uint8_t>(attr)};
      }
    }
    ASSERT_TRUE(Decode(EncodeAnsiFile(grid, {2026, 1, 1})).sameCells(grid)) << "drawing " << drawing;
  }

  // The low codes that show as symbols, and blanks: inner blanks keep their colours, trailing
  // blanks on black come back blank on black.
  Grid grid = BlankGrid();
  const uint8_t symbols[] = {1, 2, 3, 4, 5, 6, 8, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
  for (std::size_t i = 0; i < std::size(symbols); ++i) grid[0][i] = Cell{symbols[i], 0x1E};
  grid[1][0] = Cell{'a', 0x0F};
  grid[1][1] = Cell{' ', 0x9C};
  grid[1][2] = Cell{' ', 0x30};
  grid[1][3] = Cell{'b', 0x0F};
  // The arrows of codes 26 and 27 cannot be held: they come back as the triangles of 16 and 17.
  grid[2][0] = Cell{26, 0x1E};
  grid[2][1] = Cell{27, 0x8C};
  Grid back = Decode(EncodeAnsiFile(grid, {2026, 1, 1}));
  for (std::size_t i = 0; i < std::size(symbols); ++i) EXPECT_TRUE(back[0][i] == grid[0][i]) << i;
  for (int column = 0; column < 4; ++column) EXPECT_TRUE(back[1][column] == grid[1][column]);
  EXPECT_EQ(back[1][4].ch, ' ');
  EXPECT_EQ(back[1][4].attr & 0x70, 0);
  EXPECT_TRUE(back[2][0] == (Cell{16, 0x1E}));
  EXPECT_TRUE(back[2][1] == (Cell{17, 0x8C}));
}

TEST(AnsiFileTest, HandWrittenFiles) {
  const std::string e = "\x1b";
  struct Case {
    std::string what;
    std::string bytes;
    std::vector<Expected> cells;
  };
  const std::vector<Case> cases = {
      {"plain text", "ab\r\ncd", {{1, 1, 'a', 7}, {1, 2, 'b', 7}, {2, 1, 'c', 7}, {2, 2, 'd', 7}}},
      {"LF alone and CR alone", "a\nb\rc", {{1, 1, 'a', 7}, {2, 1, 'c', 7}}},
      {"bold, blink, reverse and their ends",
       e + "[1;31ma" + e + "[5mb" + e + "[22mc" + e + "[25;7md" + e + "[27me" + e + "[0mf",
       {{1, 1, 'a', 0x0C},
        {1, 2, 'b', 0x8C},
        {1, 3, 'c', 0x84},
        {1, 4, 'd', 0x40},
        {1, 5, 'e', 0x04},
        {1, 6, 'f', 0x07}}},
      {"every foreground and background in ANSI order",
       e + "[30;47mk" + e + "[31;46mr" + e + "[32;45mg" + e + "[33;44my" + e + "[34;43mb" + e +
           "[35;42mm" + e + "[36;41mc" + e + "[37;40mw",
       {{1, 1, 'k', 0x70},
        {1, 2, 'r', 0x34},
        {1, 3, 'g', 0x52},
        {1, 4, 'y', 0x16},
        {1, 5, 'b', 0x61},
        {1, 6, 'm', 0x25},
        {1, 7, 'c', 0x43},
        {1, 8, 'w', 0x07}}},
      {"bright forms and the defaults",
       e + "[94;103ma" + e + "[39mb" + e + "[49mc" + e + "[1;94m" + e + "[22md" + e + "[mz",
       {{1, 1, 'a', 0xE9},
        {1, 2, 'b', 0xE7},
        {1, 3, 'c', 0x07},
        {1, 4, 'd', 0x09},
        {1, 5, 'z', 0x07}}},
      {"colours of more than sixteen take their own parameters",
       e + "[38;5;196ma" + e + "[48;2;1;2;3;31mb",
       {{1, 1, 'a', 0x04}, {1, 2, 'b', 0x04}}},
      {"cursor position, up, down, forward, back, column",
       e + "[5;10Ha" + e + "[2Ab" + e + "[3Bc" + e + "[4Cd" + e + "[20De" + e + "[Af" + e +
           "[30Gg" + e + "[Hh" + e + "[;3fi",
       {{5, 10, 'a', 7},
        {3, 11, 'b', 7},
        {6, 12, 'c', 7},
        {6, 17, 'd', 7},
        {6, 1, 'e', 7},
        {5, 2, 'f', 7},
        {5, 30, 'g', 7},
        {1, 1, 'h', 7},
        {1, 3, 'i', 7}}},
      {"moves stop at the edges",
       e + "[99A" + e + "[99Da" + e + "[999Cb" + e + "[0;999Hc" + e + "[999Gd",
       {{1, 1, 'a', 7}, {1, 80, 'c', 7}, {2, 80, 'd', 7}}},
      {"save and restore the position, in both forms",
       "ab" + e + "[s" + e + "[10;10Hx" + e + "[uc" + e + "[5;5H" + e + "7" + e + "[Hy" + e + "8z",
       {{1, 1, 'y', 7}, {1, 2, 'b', 7}, {10, 10, 'x', 7}, {1, 3, 'c', 7}, {5, 5, 'z', 7}}},
      {"a line wraps after column 80", std::string(80, '-') + "w",
       [] {
         std::vector<Expected> cells;
         for (int column = 1; column <= 80; ++column) cells.push_back({1, column, '-', 7});
         cells.push_back({2, 1, 'w', 7});
         return cells;
       }()},
      {"a tab moves to the next stop", "a\tb", {{1, 1, 'a', 7}, {1, 9, 'b', 7}}},
      {"other sequences are skipped whole",
       e + "[2J" + e + "[?7h" + e + "[=5ha" + e + "]0;title" + "\x07" + "b" + e + "]2;t" + e +
           "\\c" + e + "(Bd" + e + "=e" + e + "[1 qf" + e + "[K" + e + "[12;1;1tg",
       {{1, 1, 'a', 7},
        {1, 2, 'b', 7},
        {1, 3, 'c', 7},
        {1, 4, 'd', 7},
        {1, 5, 'e', 7},
        {1, 6, 'f', 7},
        {1, 7, 'g', 7}}},
      {"byte 26 ends the picture",
       "ab\x1a"
       "cd\r\nef",
       {{1, 1, 'a', 7}, {1, 2, 'b', 7}}},
      {"rows below 21 are not shown, but the cursor comes back",
       std::string(25, '\n') + "x" + e + "[30Ay" + e + "[22;5Hz" + e + "[21;5Hq",
       {{1, 2, 'y', 7}, {21, 5, 'q', 7}}},
      {"text below row 21 wraps as text above it does",
       e + "[30B" + std::string(200, 'x') + e + "[25AY" + e + "[H" + e + "[40B" +
           std::string(160, 'x') + e + "[42AZ" + e + "[44;75H" + std::string(9, 'x') + e + "[30AW",
       {{8, 41, 'Y', 7}, {1, 1, 'Z', 7}, {15, 4, 'W', 7}}},
      {"colours set below row 21 hold when the cursor comes back",
       e + "[30B" + e + "[0;31m" + e + "[1mx" + e + "[Ha" + e + "[40B" + e + "[0;32;44m" + e +
           "[5;5Hb",
       {{1, 1, 'a', 0x0C}, {5, 5, 'b', 0x12}}},
      {"the SAUCE record is no part of the picture",
       "ab" + Sauce(80, 1),
       {{1, 1, 'a', 7}, {1, 2, 'b', 7}}},
      {"nor is its comment block",
       "ab" + std::string("COMNT") + std::string(64, 'c') + Sauce(80, 1, 1),
       {{1, 1, 'a', 7}, {1, 2, 'b', 7}}},
      {"the SAUCE width wraps the lines", std::string(12, 'w') + Sauce(10, 2),
       [] {
         std::vector<Expected> cells;
         for (int column = 1; column <= 10; ++column) cells.push_back({1, column, 'w', 7});
         cells.push_back({2, 1, 'w', 7});
         cells.push_back({2, 2, 'w', 7});
         return cells;
       }()},
      {"a wider SAUCE width shows the first 80 columns",
       std::string(100, 'v') + "x" + Sauce(120, 1),
       [] {
         std::vector<Expected> cells;
         for (int column = 1; column <= 80; ++column) cells.push_back({1, column, 'v', 7});
         return cells;
       }()},
      {"the width of a record that is no character file is not taken",
       std::string(81, 'b') + Sauce(10, 1, 0, 5, 1),
       [] {
         std::vector<Expected> cells;
         for (int column = 1; column <= 80; ++column) cells.push_back({1, column, 'b', 7});
         cells.push_back({2, 1, 'b', 7});
         return cells;
       }()},
  };
  for (const Case& c : cases) ExpectPicture(Decode(c.bytes), c.cells, c.what);
}

// The forms that editors other than the PC's write: colours of screens with more than sixteen,
// bright backgrounds, erasing, UTF-8 characters.
TEST(AnsiFileTest, FormsOfOtherEditors) {
  const std::string e = "\x1b";
  struct Case {
    std::string what;
    std::string bytes;
    std::vector<Expected> cells;
    bool ice = false;
  };
  auto row = [](int r, int from, int to, char ch, int attr) {
    std::vector<Expected> cells;
    for (int column = from; column <= to; ++column) cells.push_back({r, column, ch, attr});
    return cells;
  };
  auto join = [](std::vector<Expected> a, const std::vector<Expected>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<Case> cases = {
      {"the xterm palette: its sixteen are the PC's, the cube and greys the nearest",
       e + "[38;5;1ma" + e + "[38;5;9mb" + e + "[38;5;12;48;5;4mc" + e + "[38;5;231;48;5;16md" + e +
           "[38;5;238;48;5;28me" + e + "[38;5;226;48;5;0mf",
       {{1, 1, 'a', 0x04},
        {1, 2, 'b', 0x0C},
        {1, 3, 'c', 0x19},
        {1, 4, 'd', 0x0F},
        {1, 5, 'e', 0x28},
        {1, 6, 'f', 0x0E}}},
      {"24-bit colours, the VGA's own and near them",
       e + "[38;2;255;255;85;48;2;0;0;170ma" + e + "[38;2;250;90;80;48;2;160;80;10mb" + e +
           "[38;2;999;999;999mc",
       {{1, 1, 'a', 0x1E}, {1, 2, 'b', 0x6C}, {1, 3, 'c', 0x6F}}},
      {"the PC editors' form: 1 the foreground, 0 the background; other forms of t pass",
       e + "[1;255;85;85t" + e + "[0;0;170;0ta" + e + "[8;25;80t" + e + "[2;1;1;1tb",
       {{1, 1, 'a', 0x2C}, {1, 2, 'b', 0x2C}}},
      {"a bright background makes the picture one of iCE colours",
       e + "[31;104ma" + e + "[49mb",
       {{1, 1, 'a', 0x94}, {1, 2, 'b', 0x04}},
       true},
      {"as does a colour of more than sixteen nearest a bright one",
       e + "[48;2;85;85;85mx",
       {{1, 1, 'x', 0x87}},
       true},
      {"reversed, the foreground keeps its brightness",
       e + "[1;33;44;7mx" + e + "[0;94;7my",
       {{1, 1, 'x', 0x69}, {1, 2, 'y', 0x18}}},
      {"ESC [ K erases to the end of the row in the background in force",
       std::string(10, 'x') + e + "[1;4H" + e + "[44m" + e + "[K",
       join(row(1, 1, 3, 'x', 7), row(1, 4, 80, ' ', 0x17))},
      {"ESC [ 1 K from the start of the row to the cursor, ESC [ 2 K the whole row",
       std::string(10, 'x') + e + "[1;4H" + e + "[1K\r\n" + std::string(10, 'y') + e + "[42m" + e +
           "[2K",
       join(join(row(1, 1, 4, ' ', 7), row(1, 5, 10, 'x', 7)), row(2, 1, 80, ' ', 0x27))},
      {"ESC [ J to the end of the screen, ESC [ 1 J from its start",
       "abc\r\ndef\r\nghi" + e + "[2;2H" + e + "[41m" + e + "[J" + e + "[0m" + e + "[1;2H" + e +
           "[1J",
       [&] {
         std::vector<Expected> cells = join(row(1, 1, 2, ' ', 7), {{1, 3, 'c', 7}, {2, 1, 'd', 7}});
         cells = join(cells, row(2, 2, 80, ' ', 0x47));
         for (int r = 3; r <= 21; ++r) cells = join(cells, row(r, 1, 80, ' ', 0x47));
         return cells;
       }()},
      {"ESC [ 2 J clears the screen in the background and homes the cursor",
       "abc" + e + "[5;5H" + e + "[46m" + e + "[2Jz",
       [&] {
         std::vector<Expected> cells = join({{1, 1, 'z', 0x37}}, row(1, 2, 80, ' ', 0x37));
         for (int r = 2; r <= 21; ++r) cells = join(cells, row(r, 1, 80, ' ', 0x37));
         return cells;
       }()},
      {"UTF-8 art: blocks, lines and shades as themselves, others as ?",
       "\xe2\x96\x88\xe2\x96\x80\xe2\x96\x84\xe2\x94\x80\xe2\x94\x82\xe2\x95\x94" + e +
           "[32m\xe2\x96\x91\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xe2\x99\xa5!",
       {{1, 1, '\xdb', 7},
        {1, 2, '\xdf', 7},
        {1, 3, '\xdc', 7},
        {1, 4, '\xc4', 7},
        {1, 5, '\xb3', 7},
        {1, 6, '\xc9', 7},
        {1, 7, '\xb0', 2},
        {1, 8, '\x82', 2},
        {1, 9, '?', 2},
        {1, 10, '?', 2},
        {1, 11, '\x03', 2},
        {1, 12, '!', 2}}},
      {"a byte order mark shows nothing", "\xef\xbb\xbf\xe2\x96\x88", {{1, 1, '\xdb', 7}}},
      {"code page 437 that is not UTF-8 stays as it is",
       "\xc9\xcd\xbb\xe2",
       {{1, 1, '\xc9', 7}, {1, 2, '\xcd', 7}, {1, 3, '\xbb', 7}, {1, 4, '\xe2', 7}}},
  };
  for (const Case& c : cases) {
    Drawing picture = Decode(c.bytes);
    ExpectPicture(picture, c.cells, c.what);
    EXPECT_EQ(picture.properties.ice, c.ice) << c.what;
  }
}

// Values after a colon belong to the parameter before them: 38 and 48 take theirs as a colour,
// in every form that is written, and no group spills into the next parameter. The same holds
// for a sequence read in one piece, one read byte by byte, and one below the drawing whose
// colours are kept until the cursor comes back.
TEST(AnsiFileTest, ColonSubParameters) {
  const std::string e = "\x1b";
  const struct {
    std::string parameters;
    int attr;
  } cases[] = {
      {"38:5:9", 0x0C},
      {"48:5:4", 0x17},
      {"38:5:12;48:5:4", 0x19},
      {"38:2:255:255:85", 0x0E},
      {"38:2::255:255:85", 0x0E},
      {"38:2:0:255:255:85", 0x0E},
      {"38:2:1:255:255:85:0:0:0", 0x0E},
      {"48:2::0:0:170", 0x17},
      {"38:2::170:0:0;1", 0x0C},
      {"38:2::0:0:170;42", 0x21},
      {"38:5:1:1", 0x04},
      {"38:5;31", 0x04},
      {"38:2::1:2;31", 0x04},
      {"38:3:0:0:0;32", 0x02},
      {"4:5", 0x07},
      {"58:2::255:0:0;44", 0x17},
      {"38;5;9:1", 0x0C},
  };
  for (const auto& c : cases) {
    const std::string sequence = e + "[" + c.parameters + "m";
    const std::string what = "ESC [ " + c.parameters + " m";
    ExpectPicture(Decode(sequence + "x"), {{1, 1, 'x', c.attr}}, what + " in one piece");
    AnsiDecoder bytewise(80);
    for (char byte : sequence + "x") bytewise.feed(std::string_view(&byte, 1));
    ExpectPicture(bytewise.drawing(), {{1, 1, 'x', c.attr}}, what + " byte by byte");
    ExpectPicture(Decode(e + "[30B" + e + "[0;" + c.parameters + "m" + e + "[Hx"),
                  {{1, 1, 'x', c.attr}}, what + " below the drawing");
  }
}

// Below the drawing the colours are kept until the cursor comes back; they must be the ones the
// file set last, however long the sequence, and however the reads cut the file, the bytes of
// each read being gone once it is taken.
TEST(AnsiFileTest, ColoursKeptBelowTheDrawing) {
  const std::string e = "\x1b";
  std::string tooMany = e + "[0";
  for (int i = 0; i < 40; ++i) tooMany += ";32";
  tooMany += "m";
  std::string longValues = e + "[0";
  for (int i = 0; i < 40; ++i) longValues += ";0000000033";
  longValues += "m" + std::string(100, 'a');
  const struct {
    std::string what;
    std::string bytes;
    int attr;
  } cases[] = {
      {"the last of several", e + "[0;32m" + e + "[0;1;31;44m", 0x1C},
      {"a long one", e + "[0000;0;0;0;0;0;1;33;45m", 0x5E},
      {"only a reset", e + "[0;31m" + e + "[m", 0x07},
      {"one too long to be read is ignored", e + "[0;31m" + tooMany, 0x04},
      {"one not beginning with a reset adds to the last", e + "[0;31m" + e + "[1m" + e + "[44m",
       0x1C},
      {"a first value of 01 is no reset", e + "[0;31m" + e + "[01m", 0x0C},
      {"one too long to be read, of long values, is ignored", e + "[0;31m" + longValues, 0x04},
      {"text and line ends between them", e + "[0;31mab\r\ncd" + e + "[0;36mef\r\n", 0x03},
  };
  for (const auto& c : cases) {
    const std::string file = e + "[30B" + c.bytes + e + "[Hx";
    ExpectPicture(Decode(file), {{1, 1, 'x', c.attr}}, c.what);
    for (std::size_t cut = 1; cut < file.size(); ++cut) {
      AnsiDecoder decoder(80);
      std::string piece = file.substr(0, cut);
      decoder.feed(piece);
      piece.assign(piece.size(), 'z');  // the read's buffer, filled again
      decoder.feed(file.substr(cut));
      ExpectPicture(decoder.drawing(), {{1, 1, 'x', c.attr}},
                    c.what + ", cut at " + std::to_string(cut));
    }
  }
}

// A long scroll is read many bytes at a time; it must leave the cursor and the colours exactly
// where reading it a byte at a time does, whatever it holds: runs of characters
// that wrap, line ends, colours with and without a reset, sequences that are cut off or move the
// cursor, sequences across the reads. The cursor then climbs back one row a character, so that
// the row and column it was left at show in the drawing, and comes back now and then on the way.
TEST(AnsiFileTest, LongScrollReadsAsByteByByte) {
  const std::string e = "\x1b";
  std::string tooMany = e + "[0";
  for (int i = 0; i < 40; ++i) tooMany += ";5";
  tooMany += "m";
  const std::vector<std::string> pieces = {
      "\r\n", "\n", "\r", "\t", e + "[0;31;44m", e + "[m", e + "[;1;35m", e + "[00;5;46m",
      e + "[0m", e + "[0:1m", e + "[1m", e + "[01;32m", e + "[33m", tooMany, e + "[2A",
      e + "[3C", e + "[25A", e + "[0;31\r\n", e + e + "[0;36m", e + "[0;3x", e + "7", e + "[",
      e + "[0;", e + "[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1m",
      e + "x", e + e};

  // Pieces made to order: a first value of many zeros (a reset, or 01 which is none), and many
  // values (31 separators are allowed, 32 not), so that sequences reach across the blocks; and a
  // look at where the cursor is and in what colours, row 1 showing its column and a row 30
  // higher its row, the cursor then put back.
  auto madePiece = [&](unsigned kind, unsigned size) -> std::string {
    switch (kind) {
      case 0:
        return e + "[" + std::string(size % 90 + 1, '0') + ";3" + std::to_string(size % 8) + "m";
      case 1:
        return e + "[" + std::string(size % 90 + 1, '0') + "1m";
      case 2: {
        std::string many = e + "[0";
        for (unsigned value = 0; value < 28 + size % 8; ++value) many += ";4";
        return many + "m";
      }
      default:
        return e + "[s" + e + "[99Ax" + e + "[u" + e + "[s" + e + "[30Ay" + e + "[u";
    }
  };
  // Blocks that end where a read does, in a buffer of just its size.
  for (std::size_t size : {64, 128, 192}) {
    std::vector<char> read(size, 'a');
    read[size - 2] = '\r';
    read[size - 1] = '\n';
    AnsiDecoder decoder(80);
    decoder.feed(e + "[30B");
    decoder.feed({read.data(), read.size()});
    decoder.feed(e + "[35Ax");
    ExpectPicture(decoder.drawing(), {{1, 1, 'x', 7}}, std::to_string(size));
  }
  // Each of a few pieces at every place in a block, the probe after it.
  for (const std::string& piece :
       {e + "xm", e + "7m", e + "[0;31m", e + "[" + std::string(70, '0') + "1m", e + "[m",
        e + "[0;31" + e + "[0;32m", e + e + "[m", e + "[;1;35m"}) {
    for (std::size_t pad = 0; pad < 130; ++pad) {
      const std::string file = e + "[30B" + e + "[44m" + std::string(pad, 'a') + piece +
                               std::string(80, 'b') + madePiece(3, 0) + e + "[Hz";
      AnsiDecoder whole(80);
      whole.feed(file);
      AnsiDecoder bytewise(80);
      for (char byte : file) bytewise.feed(std::string_view(&byte, 1));
      EXPECT_TRUE(whole.drawing() == bytewise.drawing()) << VisibleText(piece) << " after " << pad;
    }
  }
  const std::string characters = "ab0123456789;:m[\x07\x08\xb0\xdb ";
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 random(seed);
    std::string file = e + "[30B";
    while (file.size() < 40000) {
      if (random() % 3 == 0) {
        file += pieces[random() % pieces.size()];
      } else if (random() % 8 == 0) {
        file += madePiece(random() % 4, random());
      } else {
        for (unsigned n = random() % (random() % 4 == 0 ? 200 : 12) + 1; n > 0; --n) {
          file += characters[random() % characters.size()];
        }
      }
    }
    for (int up = 0; up < 150; ++up) file += e + "[Ax";
    for (int width : {80, 64, 160, 40}) {
      const std::string what = "seed " + std::to_string(seed) + ", width " + std::to_string(width);
      AnsiDecoder bytewise(width);
      for (char byte : file) bytewise.feed(std::string_view(&byte, 1));
      AnsiDecoder whole(width);
      whole.feed(file);
      EXPECT_TRUE(whole.drawing() == bytewise.drawing()) << what;
      AnsiDecoder inReads(width);
      for (std::size_t at = 0; at < file.size(); at += 1000) {
        std::string read = file.substr(at, 1000);
        inReads.feed(read);
        read.assign(read.size(), 'z');  // the read's buffer, filled again
      }
      EXPECT_TRUE(inReads.drawing() == bytewise.drawing()) << what << ", in reads";
    }
  }
}

// A UTF-8 character that a sequence breaks off (past the part of the file that told it is UTF-8)
// reads the same whether the sequence lies whole in a read or arrives a byte at a time.
TEST(AnsiFileTest, Utf8CharacterBrokenBySequence) {
  const std::string e = "\x1b";
  for (const std::string& bytes : {"a\xc3" + e + "[0;31m\xa9z", "a\xe2\x96" + e + "[1mz",
                                   "a\xc3" + e + "[C\xa9z", "a\xc3" + e + "[m" + e + "[32m\xa9z"}) {
    AnsiDecoder whole(80, false, true);
    whole.feed(bytes);
    AnsiDecoder bytewise(80, false, true);
    for (char byte : bytes) bytewise.feed(std::string_view(&byte, 1));
    EXPECT_TRUE(whole.drawing() == bytewise.drawing()) << VisibleText(bytes);
  }
}

TEST(AnsiFileTest, MalformedFilesPaintOnlyWhatTheyHold) {
  const std::string e = "\x1b";
  struct Case {
    std::string what;
    std::string bytes;
    std::vector<Expected> cells;
  };
  std::string manyParameters = e + "[";
  for (int i = 0; i < 100000; ++i) manyParameters += "1;";
  std::string deep(3'000'000, '\n');
  for (int i = 0; i < 46; ++i) deep += e + "[65535A";
  const std::vector<Case> cases = {
      {"huge parameters",
       e + "[99999999999999999999999999A" + e + "[4294967297;4294967297H" + e +
           "[99999999999999999999Ay",
       {{1, 80, 'y', 7}}},
      {"a hundred thousand parameters", manyParameters + "31mr", {{1, 1, 'r', 7}}},
      {"a sequence broken by a line end", e + "[12\r\nx", {{2, 1, 'x', 7}}},
      {"a sequence broken by a high byte", e + "[3\xdbx", {{1, 1, '\xdb', 7}, {1, 2, 'x', 7}}},
      {"an escape before a line end", "a" + e + "\nb", {{1, 1, 'a', 7}, {2, 1, 'b', 7}}},
      {"an unfinished sequence at the end", "a" + e + "[1;3", {{1, 1, 'a', 7}}},
      {"a string that never ends", "a" + e + "]0;" + std::string(10000, 't'), {{1, 1, 'a', 7}}},
      {"byte 26 inside a sequence still ends the picture",
       e + "[3\x1a"
           "1mx",
       {}},
      {"a SAUCE record cut short", "ab" + Sauce(80, 1).substr(0, 90),
       [] {
         std::vector<Expected> cells = {{1, 1, 'a', 7}, {1, 2, 'b', 7}};
         std::string tail = "SAUCE00" + std::string(75, ' ') + "20240101";
         for (std::size_t i = 0; i < 78; ++i) cells.push_back({1, 3 + int(i), tail[i], 7});
         for (std::size_t i = 78; i < tail.size(); ++i) {
           cells.push_back({2, 1 + int(i - 78), tail[i], 7});
         }
         return cells;
       }()},
      {"a SAUCE width of 0 means 80", std::string(81, 'z') + Sauce(0, 1),
       [] {
         std::vector<Expected> cells;
         for (int column = 1; column <= 80; ++column) cells.push_back({1, column, 'z', 7});
         cells.push_back({2, 1, 'z', 7});
         return cells;
       }()},
      {"more comment lines than the file holds",
       "ab" + Sauce(80, 1, 255),
       {{1, 1, 'a', 7}, {1, 2, 'b', 7}}},
      {"three million lines down and back up", deep + "u", {{1, 1, 'u', 7}}},
  };
  for (const Case& c : cases) ExpectPicture(Decode(c.bytes), c.cells, c.what);
  // A character where huge parameters put the cursor lies past the largest drawing.
  try {
    Decode(e + "[4294967297;4294967297Hx");
    ADD_FAILURE() << "a character on row 65535 is read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), failures::kDrawingTooLarge);
  }
}

TEST(AnsiFileTest, LayoutFromAScan) {
  struct Layout {
    bool sauce, sgr;
    int width;
    uint64_t pictureSize;
    bool utf8 = false;
  };
  struct Case {
    std::string what;
    std::string bytes;
    Layout layout;
  };
  std::string comment = "COMNT" + std::string(128, 'c');
  const Case cases[] = {
      {"plain text", "abc\r\n", {false, false, 80, 5}},
      {"an SGR sequence", "a\x1b[1;31mb", {false, true, 80, 9}},
      {"ESC [ m alone", "\x1b[m", {false, true, 80, 3}},
      {"other sequences are no sign", "\x1b[2J\x1b[1;1H\x1b[12", {false, false, 80, 14}},
      {"the arrow of 27 before text", "\x1b[a]m\x1b m\x1b[1 m\x1b[1", {false, false, 80, 16}},
      {"a SAUCE record", "ab\x1a" + Sauce(132, 50), {true, false, 132, 3}},
      {"with two comment lines", "ab\x1a" + comment + Sauce(40, 5, 2), {true, false, 40, 3}},
      {"a comment count without its block", "ab" + Sauce(80, 5, 2), {true, false, 80, 2}},
      {"UTF-8 beyond ASCII", "\xe2\x96\x88\x1b[31m\xe2\x94\x80", {false, true, 80, 11, true}},
      {"ASCII alone is not taken as UTF-8", "ab\r\n", {false, false, 80, 4, false}},
      {"code page 437 that breaks UTF-8", "\xc9\xcd\xbb", {false, false, 80, 3, false}},
      {"UTF-8 up to byte 26, anything after it",
       "\xe2\x96\x88\x1a\xff\xcd" + Sauce(80, 1),
       {true, false, 80, 6, true}},
      {"a character cut off by the record",
       "\xe2\x96\x88\xe2" + Sauce(80, 1),
       {true, false, 80, 4, true}},
      {"bytes that fit UTF-8 under a record naming a font are that font's",
       "\xcd\x8c\x1a" +
           [] {
             std::string sauce = Sauce(80, 1);
             return sauce.replace(106, 7, "IBM VGA");
           }(),
       {true, false, 80, 3, false}},
  };
  for (const Case& c : cases) {
    // The end of the file tells the record; the watches take the bytes in any chunking.
    AnsiLayout got = SauceLayout(c.bytes, c.bytes.size());
    SgrWatch sgr;
    Utf8Watch utf8;
    for (char byte : c.bytes) {
      sgr.feed(std::string_view(&byte, 1));
      utf8.feed(std::string_view(&byte, 1));
    }
    EXPECT_EQ(got.sauce, c.layout.sauce) << c.what;
    EXPECT_EQ(sgr.seen(), c.layout.sgr) << c.what;
    EXPECT_EQ(got.width, c.layout.width) << c.what;
    EXPECT_EQ(got.pictureSize, c.layout.pictureSize) << c.what;
    // Whether the characters are UTF-8, as a retrieve paints them: the full block of E2 96 88,
    // or the byte itself as a code page 437 code.
    const uint8_t first = static_cast<uint8_t>(c.bytes[0]);
    const Cell painted = Decode(c.bytes).at(1, 1);
    if (c.layout.utf8) {
      EXPECT_TRUE(utf8.utf8(got.pictureSize)) << c.what;
      EXPECT_EQ(painted.ch, 0xDB) << c.what;
    } else if (first >= 0x80) {
      EXPECT_EQ(painted.ch, first) << c.what;
    }
  }
}

TEST(AnsiFileTest, NamesAndColours) {
  for (const char* name : {"PIC.ANS", "pic.ans", "C:\\ART\\X.AnS", " PIC.ANS  "}) {
    EXPECT_TRUE(IsAnsiName(name)) << name;
  }
  for (const char* name : {"PIC.CBX", "PICANS", "PIC.ANSI", ".AN", "ANS", ""}) {
    EXPECT_FALSE(IsAnsiName(name)) << name;
  }

  Grid grid = BlankGrid();
  EXPECT_FALSE(HasColours(grid));
  grid[3][3] = Cell{' ', 0x8C};  // a blank on black shows no colour, blinking or not
  grid[4][4] = Cell{' ', 0x07};
  grid[5][5] = Cell{'x', 0x0F};
  EXPECT_FALSE(HasColours(grid));
  grid[6][6] = Cell{' ', 0x10};
  EXPECT_TRUE(HasColours(grid));
  grid[6][6] = Cell{'x', 0x07};
  EXPECT_TRUE(HasColours(grid));
}

TEST(AnsiTextTest, Utf8GlyphsWithColoursAndLfLineEnds) {
  Grid grid = BlankGrid();
  grid[0][0] = Cell{1, 0x0C};
  grid[0][1] = Cell{26, 0x0C};
  grid[0][2] = Cell{0xC9, 0x1F};
  for (auto& cell : grid[1]) cell = Cell{0xB1, 0x0F};
  grid[4][3] = Cell{' ', 0x20};  // a blank on green shows; the empty rows after it do not
  // A row that ends on a colour background is reset before its LF: a terminal that scrolls
  // there paints the new line in the background in force.
  std::string expected = "\x1b[0;91;40m\u263a\u2192\x1b[0;97;44m\u2554\x1b[0m\n";
  expected += "\x1b[0;97;40m";
  for (int i = 0; i < 80; ++i) expected += "\u2592";
  expected += "\n\n\n";
  expected += "   \x1b[0;30;42m \x1b[0m\n";  // and needs no second reset at the end
  EXPECT_EQ(EncodeAnsiText(grid), expected);

  grid = BlankGrid();
  grid[7][7] = Cell{' ', 0x8C};  // a blank on black, blinking or not, shows nothing
  EXPECT_EQ(EncodeAnsiText(grid), "");
}

// An independent reader: the viewer renders the saved file, and a few cells are checked against
// the VGA palette. Its glyphs are 16 pixels high and 8 wide (9 where it honours the SAUCE
// record's letter spacing).
class AnsiViewerTest : public ::testing::Test {
 protected:
  static bool Installed(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
  }

  // The RGB bytes of the rendering, with its size; `options` for the viewer (-S: as the SAUCE
  // record says, its iCE flag among them).
  std::string Render(const std::string& file, int& width, int& height,
                     const std::string& options = "") {
    // Named after the process: tests run in parallel.
    std::string base = ::testing::TempDir() + "celbox_viewer." + std::to_string(getpid());
    std::string ans = base + ".ans", png = base + ".png";
    std::ofstream(ans, std::ios::binary) << file;
    std::string render = "ansilove " + options + " -o '" + png + "' '" + ans + "' >/dev/null 2>&1";
    std::string rgb;
    if (std::system(render.c_str()) == 0) {
      std::string size = Output("identify -format '%w %h' '" + png + "'");
      if (std::sscanf(size.c_str(), "%d %d", &width, &height) == 2) {
        rgb = Output("convert '" + png + "' -depth 8 rgb:-");
      }
    }
    std::remove(ans.c_str());
    std::remove(png.c_str());
    return rgb;
  }
  static std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    return out;
  }
};

TEST_F(AnsiViewerTest, RendersTheSavedColours) {
  if (!Installed("ansilove") || !Installed("convert"))
    GTEST_SKIP() << "ansilove or convert missing";
  const uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  Grid grid = BlankGrid();
  for (int colour = 0; colour < 16; ++colour) {
    grid[0][colour] = Cell{0xDB, static_cast<uint8_t>(colour)};  // full blocks: foreground
    grid[1][colour] = Cell{' ', static_cast<uint8_t>((colour & 7) << 4)};  // blanks: background
  }
  grid[2][79] = Cell{0xDB, 0x0E};  // the last column
  grid[3][0] = Cell{0xDB, 0x8C};   // blinking: the same colours, no bright paper
  grid[3][1] = Cell{' ', 0xE0};
  for (auto& cell : grid[5]) cell = Cell{0xDB, 0x02};  // a full row, then a blank one
  grid[7][3] = Cell{0xDB, 0x0D};
  grid[20][40] = Cell{0xDB, 0x0B};

  int width = 0, height = 0;
  std::string rgb = Render(EncodeAnsiFile(grid, {2026, 1, 1}), width, height);
  ASSERT_TRUE(width == 640 || width == 720) << width;
  ASSERT_GE(height, 21 * 16);
  const int cellWidth = width / 80;
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3);
  auto pixel = [&](int row, int column) {  // the middle of a cell
    std::size_t at =
        ((static_cast<std::size_t>(row - 1) * 16 + 8) * width + (column - 1) * cellWidth + 4) * 3;
    return static_cast<uint32_t>(static_cast<uint8_t>(rgb[at])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(rgb[at + 1])) << 8 |
           static_cast<uint8_t>(rgb[at + 2]);
  };
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(pixel(1, colour + 1), vga[colour]) << "foreground " << colour;
    EXPECT_EQ(pixel(2, colour + 1), vga[colour & 7]) << "background " << colour;
  }
  EXPECT_EQ(pixel(3, 80), vga[14]);
  EXPECT_EQ(pixel(4, 1), vga[12]);
  EXPECT_EQ(pixel(4, 2), vga[6]);
  EXPECT_EQ(pixel(6, 80), vga[2]);
  EXPECT_EQ(pixel(7, 1), vga[0]);
  EXPECT_EQ(pixel(8, 4), vga[13]);
  EXPECT_EQ(pixel(21, 41), vga[11]);
}

// The SAUCE record as the viewer reads it: its fields, one a line, the padding cut.
std::string ViewerSauce(const std::string& file) {
  std::string base = ::testing::TempDir() + "celbox_sauce." + std::to_string(getpid());
  std::ofstream(base + ".ans", std::ios::binary) << file;
  std::string command = "ansilove -s '" + base + ".ans' 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
  }
  std::remove((base + ".ans").c_str());
  std::string fields;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.starts_with("Processed in")) fields += line + "\n";
    start = end + 1;
  }
  return fields;
}

// Files in the forms other editors write come back from a load and a save with their colours, as
// the viewer renders the saved file cell for cell, and with their SAUCE fields, as the viewer
// reads them.
TEST_F(AnsiViewerTest, FilesOfOtherEditorsSurviveALoadAndASave) {
  if (!Installed("ansilove") || !Installed("convert"))
    GTEST_SKIP() << "ansilove or convert missing";
  const std::string e = "\x1b";
  const std::string block = "\xdb";              // code page 437
  const std::string utf8Block = "\xe2\x96\x88";  // the same in UTF-8
  SauceRecord credits;
  credits.title = "Harbour";
  credits.author = "Ann";
  credits.group = "Blocktronics";
  credits.date = "19960704";
  credits.tInfo2 = 3;
  credits.flags = kSauceIceColours | 0x0C;
  credits.tInfoS = "IBM VGA";
  credits.comments = {"made for the party", "greets to all"};
  struct Case {
    std::string what;
    std::string file;
  };
  const Case cases[] = {
      {"SAUCE with comments and the iCE flag",
       e + "[0;5;31;44m" + block + " " + e + "[0;1;5;33;40m" + block + " \r\n" + e + "[0;5;47m  " +
           e + "[0m" + block + "\x1a" + EncodeSauce(credits)},
      {"24-bit colours in both forms", e + "[38;2;255;85;85;48;2;0;0;170m" + block + " " + e +
                                           "[1;85;255;85t" + e + "[0;170;85;0t" + block + " " + e +
                                           "[38;2;200;200;200;48;2;90;90;90m" + block + " "},
      {"256 colours", e + "[38;5;9;48;5;4m" + block + " " + e + "[38;5;226;48;5;22m" + block + " " +
                          e + "[38;5;250;48;5;240m" + block + " "},
      {"UTF-8 art", e + "[33;44m" + utf8Block + utf8Block + " \xe2\x96\x80" + e + "[0m\n" + e +
                        "[32m" + utf8Block + "\xe2\x94\x80\xe2\x94\x82\n"},
      {"erase sequences", std::string(20, 'x') + "\r\n" + std::string(20, 'y') + e + "[1;5H" + e +
                              "[46m" + e + "[K" + e + "[2;3H" + e + "[41m" + e + "[1K" + e +
                              "[3;1H" + e + "[42m" + e + "[J" + e + "[0;31m" + block},
      {"a screen cleared in a colour", "old" + e + "[45m" + e + "[2J" + e + "[1;37m" + block},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing loaded = Decode(c.file);
    std::string saved = EncodeAnsiFile(loaded, {2026, 3, 14});
    Drawing again = Decode(saved);
    EXPECT_TRUE(again.sameCells(loaded));
    EXPECT_EQ(again.properties.ice, loaded.properties.ice);

    // The viewer shows iCE colours when the saved record's flag, as it reads it, says so.
    std::string flags = ViewerSauce(saved);
    std::size_t flagsAt = flags.find("Flags: 0b");
    ASSERT_NE(flagsAt, std::string::npos) << flags;
    const bool iceFlag = flags[flagsAt + 16] == '1';
    EXPECT_EQ(iceFlag, loaded.properties.ice);
    int width = 0, height = 0;
    std::string rgb = Render(saved, width, height, iceFlag ? "-i" : "");
    ASSERT_EQ(width, 640);
    ASSERT_EQ(rgb.size(), static_cast<std::size_t>(width) * height * 3);
    // The viewer leaves out the rows after the last that holds anything.
    const int rowsShown = std::min(21, height / 16);
    int mismatches = 0;
    for (int row = 1; row <= 21 && mismatches < 5; ++row) {
      for (int column = 1; column <= 80 && mismatches < 5; ++column) {
        const Cell& cell = loaded.at(row, column);
        if (row > rowsShown) {
          EXPECT_TRUE(cell.ch == ' ' && (cell.attr & 0x70) == 0) << row << " " << column;
          continue;
        }
        if (cell.ch != 0xDB && cell.ch != ' ') continue;  // a full block shows its foreground
        int background = (cell.attr >> 4 & 7) | (loaded.properties.ice && cell.attr & 0x80 ? 8 : 0);
        uint32_t want = kVgaRgb[cell.ch == ' ' ? background : cell.attr & 15];
        std::size_t at =
            ((static_cast<std::size_t>(row - 1) * 16 + 8) * width + (column - 1) * 8 + 4) * 3;
        uint32_t got = static_cast<uint32_t>(static_cast<uint8_t>(rgb[at])) << 16 |
                       static_cast<uint32_t>(static_cast<uint8_t>(rgb[at + 1])) << 8 |
                       static_cast<uint8_t>(rgb[at + 2]);
        if (got != want) {
          ++mismatches;
          ADD_FAILURE() << "row " << row << " column " << column << ": the viewer shows "
                        << std::hex << got << ", not " << want;
        }
      }
    }
  }

  // The credits as the viewer reads them, before and after: only what describes the file written
  // anew differs (its date, its lines).
  std::string original = cases[0].file;
  Drawing loaded = Decode(original);
  ASSERT_TRUE(loaded.properties.sauce);
  EXPECT_EQ(*loaded.properties.sauce, credits);
  std::string saved = EncodeAnsiFile(loaded, {2026, 3, 14});
  std::string before = ViewerSauce(original), after = ViewerSauce(saved);
  ASSERT_NE(before.find("Title: Harbour\n"), std::string::npos) << before;
  // The letter spacing becomes the 8 pixels the window and the pictures draw.
  for (const char* field : {"Date: 19960704\n", "Tinfo2: 3\n", "Flags: 0b00001101\n"}) {
    std::size_t at = before.find(field);
    ASSERT_NE(at, std::string::npos) << field;
    before.erase(at, std::strlen(field));
  }
  for (const char* field : {"Date: 20260314\n", "Tinfo2: 21\n", "Flags: 0b00001011\n"}) {
    std::size_t at = after.find(field);
    ASSERT_NE(at, std::string::npos) << field << after;
    after.erase(at, std::strlen(field));
  }
  EXPECT_EQ(after, before);
  EXPECT_NE(after.find("made for the party"), std::string::npos) << after;
}

}  // namespace
}  // namespace celbox
