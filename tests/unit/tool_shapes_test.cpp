// The drawing tools' shapes on small grids: fill, lines with their joints, rectangles, ellipses,
// the glyph mirror and the half-block dots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp437.h"
#include "tools/cell_grid.h"
#include "tools/flood_fill.h"
#include "tools/glyph_mirror.h"
#include "tools/half_blocks.h"
#include "tools/line_pieces.h"
#include "tools/shapes.h"

namespace celbox {
namespace {

constexpr uint8_t kInk = 0x0C;  // the tools' colour in these tests

std::string Codes(const std::string& utf8) {
  std::string codes;
  EXPECT_TRUE(Utf8ToCp437(utf8, codes)) << utf8;
  return codes;
}

// Rows of glyphs (UTF-8), every cell in attribute 7.
CellBuffer GridOf(const std::vector<std::string>& rows) {
  std::vector<std::string> codes;
  for (const std::string& row : rows) codes.push_back(Codes(row));
  CellBuffer grid(static_cast<int>(codes.at(0).size()), static_cast<int>(codes.size()));
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < grid.width(); ++x) {
      grid.set(x, y, Cell{static_cast<uint8_t>(codes[y].at(x)), 7});
    }
  }
  return grid;
}

std::vector<std::string> Glyphs(const CellBuffer& grid) {
  std::vector<std::string> rows;
  for (int y = 0; y < grid.height(); ++y) {
    std::string row;
    for (int x = 0; x < grid.width(); ++x) row += Cp437Utf8(grid.at(x, y).ch);
    rows.push_back(row);
  }
  return rows;
}

Cell Ink(const std::string& glyph) {
  return Cell{static_cast<uint8_t>(Codes(glyph).at(0)), kInk};
}

// -- fill -------------------------------------------------------------------------------------

TEST(FloodFill, FillsTheRegionInFourDirectionsOnly) {
  CellBuffer grid = GridOf({
      "..#..",
      "..#..",
      "##...",  // the cell at the corner of the wall touches the left region only diagonally
      "..#..",
  });
  EXPECT_EQ(FloodFill(grid, 0, 0, Ink("o")), 4u);
  EXPECT_EQ(FloodFill(grid, 4, 0, Ink("x")), 9u);
  EXPECT_EQ(Glyphs(grid), (std::vector<std::string>{
                              "oo#xx",
                              "oo#xx",
                              "##xxx",
                              "..#xx",
                          }));
  EXPECT_EQ(grid.at(0, 0).attr, kInk);
  EXPECT_EQ(grid.at(0, 3).attr, 7);
}

TEST(FloodFill, ColoursBoundARegionAndAFillOfTheSameCellChangesNothing) {
  CellBuffer grid = GridOf({"....", "...."});
  grid.set(2, 0, Cell{'.', 0x1E});  // the same character in other colours
  grid.set(2, 1, Cell{'.', 0x1E});
  CellBuffer before = grid;
  EXPECT_EQ(FloodFill(grid, 0, 0, Cell{'.', 7}), 0u);
  EXPECT_EQ(FloodFill(grid, 9, 0, Ink("o")), 0u);  // outside the grid
  EXPECT_EQ(grid, before);
  EXPECT_EQ(FloodFill(grid, 3, 1, Ink("o")), 2u);
  EXPECT_EQ(Glyphs(grid), (std::vector<std::string>{"...o", "...o"}));
}

// A winding path of a million cells: a fill that recursed per cell would need a stack as deep.
TEST(FloodFill, FillsALargeWindingRegionWithoutRecursion) {
  const int size = 1000;
  CellBuffer grid(size, size, Cell{' ', 7});
  int open = size * size;
  for (int y = 1; y < size; y += 2) {  // walls with a gap at alternate ends
    for (int x = 0; x < size; ++x) {
      if (x != (y % 4 == 1 ? size - 1 : 0)) {
        grid.set(x, y, Cell{'#', 7});
        --open;
      }
    }
  }
  EXPECT_EQ(FloodFill(grid, 0, 0, Ink("o")), static_cast<std::size_t>(open));
  EXPECT_EQ(grid.at(size - 1, size - 2).ch, 'o');
}

// -- line pieces ------------------------------------------------------------------------------

TEST(LinePieces, EveryPieceIsFoundByItsArms) {
  for (int code = 179; code <= 218; ++code) {
    std::optional<Arms> arms = ArmsOf(static_cast<uint8_t>(code));
    ASSERT_TRUE(arms) << code;
    EXPECT_EQ(PieceWith(*arms), code);
  }
  EXPECT_FALSE(ArmsOf(178));
  EXPECT_FALSE(ArmsOf(219));
  EXPECT_FALSE(PieceWith(Arms{0, 0, 0, 1}));  // no piece has one arm
  EXPECT_FALSE(PieceWith(Arms{1, 2, 0, 0}));  // nor two weights on one axis
}

TEST(LinePieces, JoinsTeesAndCrossingsOfSingleAndDouble) {
  const Arms across1{0, 0, 1, 1}, across2{0, 0, 2, 2}, down1{1, 1, 0, 0}, down2{2, 2, 0, 0};
  const struct {
    const char* existing;
    Arms added;
    const char* expected;
  } cases[] = {
      {" ", across1, "─"},      {"A", across2, "═"},
      {" ", {0, 0, 0, 1}, "─"}, {" ", {2, 0, 0, 0}, "║"},  // a line's end alone
      {"│", across1, "┼"},      {"║", across1, "╫"},
      {"│", across2, "╪"},      {"║", across2, "╬"},
      {"─", {0, 2, 0, 0}, "╥"}, {"─", {1, 0, 0, 0}, "┴"},  // a line ending on it from above
      {"═", {0, 2, 0, 0}, "╦"}, {"═", {0, 1, 0, 0}, "╤"},
      {"│", {0, 0, 0, 1}, "├"}, {"║", {0, 0, 1, 0}, "╢"},
      {"║", {0, 0, 0, 2}, "╠"}, {"┌", {1, 0, 0, 0}, "├"},
      {"╔", {0, 0, 2, 0}, "╦"}, {"┘", down1, "┤"},
      {"═", across1, "─"},      {"╥", {1, 0, 0, 0}, "┼"},  // the new line's weight wins its axis
      {"╬", across1, "╫"},      {"┼", down2, "╫"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp437Utf8(JoinPiece(Codes(c.existing).at(0), c.added)), c.expected)
        << c.existing << " + " << int(c.added.up) << int(c.added.down) << int(c.added.left)
        << int(c.added.right);
  }
}

// -- lines ------------------------------------------------------------------------------------

TEST(DrawLine, LinePiecesTakeTheirWeightsAndJoinWhatTheyMeet) {
  const struct {
    const char* name;
    const char* ink;
    int x0, y0, x1, y1;
    std::vector<std::string> before, after;
  } cases[] = {
      {"across a double line",
       "─",
       0,
       1,
       4,
       1,
       {"  ║  ", "  ║  ", "  ║  "},
       {"  ║  ", "──╫──", "  ║  "}},
      {"right to left", "─", 4, 1, 0, 1, {"  ║  ", "  ║  ", "  ║  "}, {"  ║  ", "──╫──", "  ║  "}},
      {"down onto a line: a tee",
       "║",
       2,
       0,
       2,
       2,
       {"     ", "     ", "═════"},
       {"  ║  ", "  ║  ", "══╩══"}},
      {"from a line: a tee",
       "│",
       2,
       0,
       2,
       2,
       {"─────", "     ", "     "},
       {"──┬──", "  │  ", "  │  "}},
      {"the vertical weight of a corner",
       "╒",
       1,
       0,
       1,
       2,
       {"   ", "───", "   "},
       {" │ ", "─┼─", " │ "}},
      {"the horizontal weight of a corner",
       "╒",
       0,
       1,
       2,
       1,
       {" │ ", " │ ", " │ "},
       {" │ ", "═╪═", " │ "}},
      {"a vertical piece draws across too", "║", 0, 0, 3, 0, {"    "}, {"════"}},
      {"other characters", "*", 0, 0, 3, 0, {"│   "}, {"****"}},
      {"slanting", "*", 0, 0, 4, 2, {".....", ".....", "....."}, {"*....", ".**..", "...**"}},
      {"slanting the other way",
       "*",
       4,
       2,
       0,
       0,
       {".....", ".....", "....."},
       {"*....", ".**..", "...**"}},
      {"slanting in a line piece", "╬", 0, 0, 2, 2, {"...", "...", "..."}, {"╬..", ".╬.", "..╬"}},
      {"one cell",
       "┼",
       1,
       0,
       1,
       0,
       {
           "...",
       },
       {".┼."}},
      {"past the edge",
       "─",
       -2,
       0,
       1,
       0,
       {
           "...",
       },
       {"──."}},
  };
  for (const auto& c : cases) {
    CellBuffer grid = GridOf(c.before);
    DrawLine(grid, c.x0, c.y0, c.x1, c.y1, Ink(c.ink));
    EXPECT_EQ(Glyphs(grid), c.after) << c.name;
  }
}

TEST(DrawLine, DrawnCellsTakeTheInkColour) {
  CellBuffer grid = GridOf({"  │  "});
  DrawLine(grid, 0, 0, 3, 0, Ink("─"));
  for (int x = 0; x < 4; ++x) EXPECT_EQ(grid.at(x, 0).attr, kInk) << x;
  EXPECT_EQ(grid.at(4, 0), (Cell{' ', 7}));
}

// -- rectangles and ellipses ------------------------------------------------------------------

TEST(DrawRectangle, FilledAndOutlinedInAnyInk) {
  const struct {
    const char* name;
    const char* ink;
    Outline outline;
    int x0, y0, x1, y1;
    std::vector<std::string> after;
  } cases[] = {
      {"filled", "▒", Outline::Filled, 3, 2, 1, 0, {".▒▒▒.", ".▒▒▒.", ".▒▒▒.", "....."}},
      {"outlined", "*", Outline::Outlined, 1, 0, 4, 3, {".****", ".*..*", ".*..*", ".****"}},
      {"single lines", "─", Outline::Outlined, 0, 0, 3, 2, {"┌──┐.", "│..│.", "└──┘.", "....."}},
      {"double across, single down",
       "╒",
       Outline::Outlined,
       0,
       0,
       2,
       2,
       {"╒═╕..", "│.│..", "╘═╛..", "....."}},
      {"two by two", "║", Outline::Outlined, 0, 0, 1, 1, {"╔╗...", "╚╝...", ".....", "....."}},
      {"one row", "│", Outline::Outlined, 0, 1, 4, 1, {".....", "─────", ".....", "....."}},
      {"one cell", "┌", Outline::Outlined, 2, 2, 2, 2, {".....", ".....", "..┌..", "....."}},
      {"past the edge", "#", Outline::Filled, 3, 2, 9, 9, {".....", ".....", "...##", "...##"}},
  };
  for (const auto& c : cases) {
    CellBuffer grid = GridOf({".....", ".....", ".....", "....."});
    DrawRectangle(grid, c.x0, c.y0, c.x1, c.y1, Ink(c.ink), c.outline);
    EXPECT_EQ(Glyphs(grid), c.after) << c.name;
  }
}

TEST(DrawRectangle, AnOutlineJoinsTheLinesItCrosses) {
  CellBuffer grid = GridOf({
      "  ║   ",
      "  ║   ",
      "══╬═══",
      "  ║   ",
  });
  DrawRectangle(grid, 1, 1, 4, 3, Ink("┌"), Outline::Outlined);
  EXPECT_EQ(Glyphs(grid), (std::vector<std::string>{
                              "  ║   ",
                              " ┌╫─┐ ",
                              "═╪╬═╪═",
                              " └╫─┘ ",
                          }));
}

TEST(DrawEllipse, FilledAndOutlined) {
  const struct {
    Outline outline;
    int x0, y0, x1, y1;
    std::vector<std::string> after;
  } cases[] = {
      {Outline::Filled,
       0,
       0,
       8,
       4,
       {"..ooooo..", "ooooooooo", "ooooooooo", "ooooooooo", "..ooooo.."}},
      {Outline::Outlined,
       8,
       4,
       0,
       0,
       {"..ooooo..", "oo.....oo", "o.......o", "oo.....oo", "..ooooo.."}},
      {Outline::Filled,
       2,
       0,
       2,
       4,
       {"..o......", "..o......", "..o......", "..o......", "..o......"}},
  };
  for (const auto& c : cases) {
    CellBuffer grid(9, 5, Cell{'.', 7});
    DrawEllipse(grid, c.x0, c.y0, c.x1, c.y1, Ink("o"), c.outline);
    EXPECT_EQ(Glyphs(grid), c.after);
  }
}

// -- mirror -----------------------------------------------------------------------------------

TEST(GlyphMirror, PairsSwapBothWays) {
  const struct {
    uint8_t (*mirror)(uint8_t);
    const char* pairs;  // each two glyphs a pair
  } cases[] = {
      {MirrorLeftRight, "▌▐()<>[]{}/\\►◄→←«»⌐¬≥≤┌┐└┘├┤╔╗╚╝╠╣╒╕╘╛╞╡╓╖╙╜╟╢"},
      {MirrorTopBottom, "▀▄/\\↑↓▲▼┌└┐┘┬┴╔╚╗╝╦╩╒╘╕╛╤╧╓╙╖╜╥╨"},
  };
  for (const auto& c : cases) {
    const std::string codes = Codes(c.pairs);
    ASSERT_EQ(codes.size() % 2, 0u);
    for (std::size_t i = 0; i < codes.size(); i += 2) {
      const uint8_t a = codes[i], b = codes[i + 1];
      EXPECT_EQ(c.mirror(a), b) << Cp437Utf8(a);
      EXPECT_EQ(c.mirror(b), a) << Cp437Utf8(b);
    }
  }
}

TEST(GlyphMirror, TwiceIsNoChangeAndSymmetricGlyphsStay) {
  for (int code = 0; code < 256; ++code) {
    const uint8_t c = static_cast<uint8_t>(code);
    EXPECT_EQ(MirrorLeftRight(MirrorLeftRight(c)), c) << code;
    EXPECT_EQ(MirrorTopBottom(MirrorTopBottom(c)), c) << code;
  }
  for (uint8_t code : Codes("A ─│┼╬┬╩▀▄░█")) EXPECT_EQ(MirrorLeftRight(code), code) << int(code);
  for (uint8_t code : Codes("A ─│┼╬├╣▌▐░█<>")) EXPECT_EQ(MirrorTopBottom(code), code) << int(code);
}

// -- half blocks ------------------------------------------------------------------------------

TEST(HalfBlocks, CellsShowTheirTwoDots) {
  const struct {
    Dots dots;
    bool ice;
    Cell cell;
  } cases[] = {
      {{0, 0}, false, {' ', 0x07}},  {{12, 12}, false, {219, 0x0C}}, {{12, 0}, false, {223, 0x0C}},
      {{0, 12}, false, {220, 0x0C}}, {{12, 4}, false, {223, 0x4C}},  {{4, 12}, false, {220, 0x4C}},
      {{12, 9}, false, {223, 0x1C}},  // no bright background: the lower dot dims
      {{12, 9}, true, {223, 0x9C}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellOf(c.dots, c.ice), c.cell) << int(c.dots.top) << "/" << int(c.dots.bottom);
  }
}

TEST(HalfBlocks, EveryPairThatACellCanShowReadsBack) {
  for (bool ice : {false, true}) {
    for (uint8_t top = 0; top < 16; ++top) {
      for (uint8_t bottom = 0; bottom < 16; ++bottom) {
        const bool shown = ice || top < 8 || bottom < 8 || top == bottom;
        if (!shown) continue;
        EXPECT_EQ(DotsOf(CellOf({top, bottom}, ice), ice), (Dots{top, bottom}))
            << int(top) << "/" << int(bottom) << (ice ? " ice" : "");
      }
    }
  }
  // Any other character reads as its background.
  EXPECT_EQ(DotsOf(Cell{'A', 0x4E}, false), (Dots{4, 4}));
  EXPECT_EQ(DotsOf(Cell{'A', 0xCE}, true), (Dots{12, 12}));
}

}  // namespace
}  // namespace celbox
