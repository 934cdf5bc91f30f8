#include "screen/help.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "control/key_table.h"
#include "support/tool_rig.h"

namespace celbox {
namespace {

using testing::ToolRig;

// The chooser's sample rows by column and code; every other column holds a blank.
struct SampleRow {
  int row;
  std::array<std::array<int, 5>, 4> pieces;  // columns 9..13, 20..24, 31..35, 42..46
  std::vector<std::pair<int, int>> further;  // column, code
};
const SampleRow kSampleRows[] = {
    {19,
     {{{218, 196, 194, 196, 191},
       {201, 205, 203, 205, 187},
       {213, 205, 209, 205, 184},
       {214, 196, 210, 196, 183}}},
     {}},
    {20,
     {{{179, 169, 179, 170, 179},
       {186, 95, 186, 95, 186},
       {179, 32, 179, 32, 179},
       {186, 32, 186, 32, 186}}},
     {{53, 222}, {54, 223}, {55, 221}, {58, 221}, {59, 223}, {60, 222}, {65, 220}}},
    {21,
     {{{195, 196, 197, 196, 180},
       {204, 205, 206, 205, 185},
       {198, 205, 216, 205, 181},
       {199, 196, 215, 196, 182}}},
     {{53, 222}, {54, 220}, {55, 221}, {58, 221}, {59, 220}, {60, 222}, {64, 219}, {65, 219}}},
    {22,
     {{{192, 196, 193, 196, 217},
       {200, 205, 202, 205, 188},
       {212, 205, 207, 205, 190},
       {211, 196, 208, 196, 189}}},
     {{64, 223}}},
};

const char* const kHelpLines[] = {
    "        ..........  H E L P  ..........",
    "",
    "MOUSE:  LEFT BUTTON - select character and draw  RIGHT BUTTON - erase",
    "F2:     ASCII - Toggle between High and Low ASCII characters.",
    "F3:     DOS SHELL - Use DOS w/o leaving CelBox. Enter EXIT to return to CelBox.",
    "F5:     FILE - S to Save screen as ascii, R to Retrive a drawing or text file,",
    "               P to print to LPT1 (NOTE: ascii chars <32 will not print).",
    "F9:     REFRESH bottom 3 lines of screen, and remove color from drawing.",
    "ALT-B:  BOX - Draw a box made up of the last character choosen, or choose a",
    "        box CORNER to draw that type of box. To draw a box manually, choose",
    "        characters one at a time (see bottom of this screen).",
    "ALT-C:  COPY a section of the screen. Choose both corners of block to copy",
    "        then paste it by clicking on a new position on the screen.",
    "ALT-M:  MOVE - Same as copy, except original block is erased. Can be used to",
    "        block ERASE by escaping after selection, but before paste.  ",
    "ALT-T:  TEXT - Enter text from keyboard. Most common edit keys work.",
    "To return to main screen, choose a character, click mouse, or hit ESC.",
};

// The help handler with the pointer last read at (column 11, row 6) of the drawing.
ToolRig& Prepare(ToolRig& rig) {
  rig.p.pointerPixelX = 80;
  rig.p.pointerPixelY = 40;
  rig.p.mouse.SetPointer(80, 40);
  rig.host.after(0.05);  // the page is up before the pointer moves
  return rig;
}

bool Help(ToolRig& rig) {
  return rig.run([&] { HelpHandler(rig.p, HelpPageKeyLines()); });
}

TEST(ShowHelp, WritesTheHelpPageAndTheChooserCellForCell) {
  ToolRig rig(14);
  Prepare(rig).host.move(11, 6).after(0.1);
  EXPECT_FALSE(Help(rig));  // left open: nothing clicked
  ASSERT_EQ(rig.p.console.visiblePage(), kHelpPage);

  for (int row = 1; row <= 17; ++row) {
    std::string line = kHelpLines[row - 1];
    line.resize(80, ' ');
    EXPECT_EQ(rig.text(row, 1, 80, kHelpPage), line) << "row " << row;
    EXPECT_EQ(rig.cell(row, 1, kHelpPage).attr, row == 2 ? 7 : 9) << "row " << row;
  }
  std::string heading =
      "    Choose a color preference or a box character to use on your drawing...";
  heading.resize(80, ' ');
  EXPECT_EQ(rig.text(18, 1, 80, kHelpPage), heading);
  EXPECT_EQ(rig.cell(18, 5, kHelpPage).attr, 12);

  for (const SampleRow& sample : kSampleRows) {
    std::array<int, 80> codes;
    codes.fill(32);
    const int starts[] = {9, 20, 31, 42};
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 5; ++i) codes[starts[k] - 1 + i] = sample.pieces[k][i];
    }
    for (auto [column, code] : sample.further) codes[column - 1] = code;
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(rig.cell(sample.row, column, kHelpPage), (Cell{uint8_t(codes[column - 1]), 12}))
          << "row " << sample.row << ", column " << column;
    }
  }

  std::string label = "  Choose a Color \xC4> ";
  EXPECT_EQ(rig.text(23, 1, 20, kHelpPage), label);
  for (int c = 0; c <= 31; ++c) {
    uint8_t attribute = c < 16 ? c : 128 + (c - 16);
    EXPECT_EQ(rig.cell(23, 21 + c, kHelpPage), (Cell{219, attribute})) << "colour " << c;
  }
  EXPECT_EQ(rig.text(23, 53, 75, kHelpPage), "  <\xC4 Colors DO NOT Save");
  EXPECT_EQ(rig.cell(23, 1, kHelpPage).attr, 15);
  EXPECT_EQ(rig.cell(23, 75, kHelpPage).attr, 15);
  EXPECT_EQ(rig.cell(23, 76, kHelpPage), (Cell{' ', 7}));
  // The pointer is held to rows 19..23 while the page is up.
  EXPECT_EQ(rig.p.mouse.y(), 144);
}

TEST(HelpHandler, ClickPicksTheCharacterAndOnTheColourBarTheColour) {
  struct Case {
    const char* name;
    int column, row;
    std::string currentChar;
    int currentColor;
  } cases[] = {
      {"double corner", 20, 19, "\xC9", 14},  {"colour 5", 26, 23, "\xDB", 5},
      {"colour 20", 41, 23, "\xDB", 20},      {"blinking black", 37, 23, "\xDB", 15},
      {"black", 21, 23, "\xDB", 0},           {"blank of a label", 2, 23, "*", 15},
      {"letter of a label", 58, 23, "C", 15}, {"blank past the labels", 78, 23, "*", 7},
      {"blank sample cell", 15, 20, "*", 14},
  };
  for (const Case& c : cases) {
    ToolRig rig(14);
    rig.p.currentChar = "*";
    // Up to the chooser through columns 1..8, off the colour bar.
    Prepare(rig).host.move(5, 20).after(0.05);
    rig.host.move(c.column, c.row).after(0.05).click(c.column, c.row).after(0.05);
    ASSERT_TRUE(Help(rig)) << c.name;
    EXPECT_EQ(rig.p.currentChar, c.currentChar) << c.name;
    EXPECT_EQ(rig.p.currentColor, c.currentColor) << c.name;
    EXPECT_EQ(rig.p.console.foreground(), c.currentColor) << c.name;
  }
}

TEST(HelpHandler, HoverOnTheColourBarSetsTheColourWithoutAClick) {
  struct Case {
    int column;
    int currentColor;  // after Esc
  } cases[] = {{21, 14}, {22, 1}, {37, 16}, {52, 31}, {53, 14}};
  for (const Case& c : cases) {
    ToolRig rig(14);
    Prepare(rig).host.move(5, 23).after(0.05).move(c.column, 23).after(0.05);
    rig.esc();
    ASSERT_TRUE(Help(rig)) << c.column;
    EXPECT_EQ(rig.p.currentColor, c.currentColor) << c.column;
    EXPECT_FALSE(rig.p.toolRunning);
  }
}

TEST(HelpHandler, HoverOnBlinkingBlackThenAClickElsewhereGives15) {
  ToolRig rig(14);
  Prepare(rig).host.move(37, 23).after(0.05).move(9, 19).after(0.05).click(9, 19).after(0.05);
  ASSERT_TRUE(Help(rig));
  EXPECT_EQ(rig.p.currentChar, "\xDA");
  EXPECT_EQ(rig.p.currentColor, 15);
}

TEST(HelpHandler, BarKeysWhileTheClickIsHeldFindAColourNumber) {
  for (int key : {2, 9, 10}) {
    ToolRig rig(14);
    Prepare(rig).host.move(41, 23).after(0.05).press(41, 23).after(0.05).fkey(key).after(0.05);
    rig.host.release(41, 23).after(0.05);
    ASSERT_TRUE(Help(rig)) << key;
    EXPECT_EQ(rig.p.currentColor, 20) << key;
    EXPECT_EQ(rig.p.console.visiblePage(), kDrawingPage) << key;
  }
}

TEST(HelpHandler, TheFileMenuOnTheHelpPageWorksOnTheDrawing) {
  {
    ToolRig rig(14);
    rig.put(5, 3, "DRAWING", 4);
    Prepare(rig).host.after(0.1).fkey(5).after(0.1).text("s").after(0.6).text("SAVED").enter();
    ASSERT_TRUE(Help(rig));
    const std::string saved = rig.host.readFile("SAVED.CBX");
    EXPECT_EQ(saved.substr(0, 19), "\r\n\r\n\r\n\r\n  DRAWING\r\n");
    EXPECT_EQ(saved.find("H E L P"), std::string::npos);
    EXPECT_EQ(rig.cell(5, 3), (Cell{'D', 15}));  // repainted in white, as after any save
  }
  {
    ToolRig rig(14);
    rig.put(5, 3, "DRAWING", 4);
    rig.host.writeFile("BACK.CBX", "from the file\r\n");
    Prepare(rig).host.after(0.1).fkey(5).after(0.1).text("r").after(0.6).text("BACK").enter();
    ASSERT_TRUE(Help(rig));
    EXPECT_EQ(rig.p.console.visiblePage(), kDrawingPage);
    EXPECT_EQ(rig.text(1, 1, 13), "from the file");
    EXPECT_EQ(rig.text(5, 3, 9), "       ");
    EXPECT_EQ(rig.cell(22, 1).ch, 128);  // the bar is back on the drawing page
  }
}

TEST(HelpHandler, PageStaysUpUntilTheButtonIsReleased) {
  ToolRig rig(14);
  Prepare(rig).host.move(26, 23).after(0.05).press(26, 23).after(0.05);
  EXPECT_FALSE(Help(rig));
  EXPECT_EQ(rig.p.currentChar, "\xDB");
  EXPECT_EQ(rig.p.console.visiblePage(), kHelpPage);
}

TEST(HelpHandler, DrawingPageAndPointerAreBackAfterwards) {
  ToolRig rig(14);
  rig.put(6, 11, "D", 4);
  rig.p.leftDown = true;
  Prepare(rig).host.move(26, 23).after(0.05).click(26, 23).after(0.05);
  ASSERT_TRUE(Help(rig));
  EXPECT_EQ(rig.p.console.activePage(), kDrawingPage);
  EXPECT_EQ(rig.p.console.visiblePage(), kDrawingPage);
  EXPECT_EQ(rig.cell(6, 11), (Cell{'D', 4}));
  EXPECT_EQ(rig.p.mouse.x(), 80);
  EXPECT_EQ(rig.p.mouse.y(), 40);
  EXPECT_TRUE(rig.p.mouse.pointerShown());
  EXPECT_FALSE(rig.p.toolRunning);
  EXPECT_FALSE(rig.p.leftDown);
  // Normal limits again: row 23 at the most.
  rig.p.mouse.SetPointer(0, 199);
  EXPECT_EQ(rig.p.mouse.y(), 176);
}

TEST(HelpHandler, EscClosesThePageAndKeepsTheCharacter) {
  ToolRig rig(14);
  rig.p.currentChar = "*";
  Prepare(rig).host.move(20, 19).after(0.05);
  rig.esc();
  ASSERT_TRUE(Help(rig));
  EXPECT_EQ(rig.p.currentChar, "*");
  EXPECT_EQ(rig.p.currentColor, 14);
  EXPECT_EQ(rig.p.console.visiblePage(), kDrawingPage);
  EXPECT_EQ(rig.p.mouse.y(), 40);
}

TEST(HelpHandler, CornerPickedOnTheHelpPageGivesAltBItsStyle) {
  testing::ScriptedHost host;
  Program p(host.ports());
  host.after(0.1).fkey(1).after(0.1).move(20, 19).after(0.1).click(20, 19).after(0.1);
  host.alt('b').after(0.1).move(5, 3).after(0.1).click(5, 3).after(0.1);
  host.move(8, 5).after(0.1).click(8, 5).after(0.5).move(30, 10).after(0.1);
  EXPECT_FALSE(testing::RunScript(p).exited);
  EXPECT_EQ(p.currentChar, "\xC9");
  std::string rows[3];
  for (int row = 3; row <= 5; ++row) {
    for (int column = 5; column <= 8; ++column) {
      rows[row - 3] += static_cast<char>(p.console.cellAt(kDrawingPage, row, column).ch);
    }
  }
  EXPECT_EQ(rows[0], "\xC9\xCD\xCD\xBB");
  EXPECT_EQ(rows[1], "\xBA  \xBA");
  EXPECT_EQ(rows[2], "\xC8\xCD\xCD\xBC");
}

std::vector<Cell> PageCells(const ToolRig& rig, int fromRow, int toRow) {
  std::vector<Cell> cells;
  for (int row = fromRow; row <= toRow; ++row) {
    for (int column = 1; column <= 80; ++column) cells.push_back(rig.cell(row, column, kHelpPage));
  }
  return cells;
}

// PgDn shows the keys added since in place of the first page's, the chooser staying as it is;
// PgUp brings the first page back cell for cell.
TEST(HelpHandler, PgDnShowsTheSecondPageAndPgUpTheFirstAgain) {
  ToolRig first(14);
  Prepare(first).host.move(11, 6).after(0.1);
  EXPECT_FALSE(first.run([&] { HelpHandler(first.p, HelpPageKeyLines(), MorePageLines()); }));
  const std::vector<Cell> firstPage = PageCells(first, 1, 25);

  ToolRig second(14);
  Prepare(second).host.move(11, 6).after(0.1).extended(scan::kPgDn).after(0.1);
  EXPECT_FALSE(second.run([&] { HelpHandler(second.p, HelpPageKeyLines(), MorePageLines()); }));
  std::vector<std::string> expected = {
      "        ..........  H E L P   2  ..........                PGUP: first page", ""};
  for (std::string_view line : MorePageLines()) expected.emplace_back(line);
  expected.resize(16);
  expected.push_back("To return to main screen, choose a character, click mouse, or hit ESC.");
  for (int row = 1; row <= 17; ++row) {
    std::string line = expected[row - 1];
    line.resize(80, ' ');
    EXPECT_EQ(second.text(row, 1, 80, kHelpPage), line) << "row " << row;
    EXPECT_EQ(second.cell(row, 1, kHelpPage).attr, expected[row - 1].empty() ? 7 : 9) << row;
    EXPECT_EQ(second.cell(row, 80, kHelpPage), (Cell{' ', 7})) << row;
  }
  EXPECT_EQ(PageCells(second, 18, 23), PageCells(first, 18, 23)) << "the chooser stays";

  ToolRig back(14);
  Prepare(back).host.move(11, 6).after(0.1).extended(scan::kPgDn).after(0.1);
  back.host.extended(scan::kPgUp).after(0.1);
  EXPECT_FALSE(back.run([&] { HelpHandler(back.p, HelpPageKeyLines(), MorePageLines()); }));
  EXPECT_EQ(PageCells(back, 1, 25), firstPage);

  // The chooser works on the second page as on the first.
  ToolRig pick(14);
  Prepare(pick).host.extended(scan::kPgDn).after(0.1).move(20, 19).after(0.05).click(20, 19);
  ASSERT_TRUE(pick.run([&] { HelpHandler(pick.p, HelpPageKeyLines(), MorePageLines()); }));
  EXPECT_EQ(pick.p.currentChar, "\xC9");
  EXPECT_EQ(pick.p.console.visiblePage(), kDrawingPage);
}

}  // namespace
}  // namespace celbox
