#include "tools/copy_block.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tool_rig.h"

namespace celbox {
namespace {

using testing::ToolRig;

constexpr std::string_view kPastePrompt =
    "                   choose TOP LEFT corner to paste to          ";

// A 4 x 2 block "ABCD" / "EFGH" at columns 10..13 of rows 5 and 6, drawn in colour 4.
void PutBlock(ToolRig& rig) {
  rig.put(5, 10, "ABCD", 4);
  rig.put(6, 10, "EFGH", 4);
}

// Corners of that block, then a paste click once the block has been read.
void PickBlockAndPaste(ToolRig& rig, int column, int row) {
  rig.click(10, 5).click(13, 6).host.after(0.3);
  rig.click(column, row);
}

TEST(CopyHandler, CopiesCharactersInTheCurrentColourAndKeepsTheSource) {
  ToolRig rig(13);
  PutBlock(rig);
  rig.put(5, 11, "B", 2);  // a second colour in the block
  PickBlockAndPaste(rig, 30, 10);
  ASSERT_TRUE(rig.run([&] { CopyHandler(rig.p); }));
  EXPECT_EQ(rig.text(10, 30, 33), "ABCD");
  EXPECT_EQ(rig.text(11, 30, 33), "EFGH");
  for (int column = 30; column <= 33; ++column) EXPECT_EQ(rig.cell(10, column).attr, 13);
  EXPECT_EQ(rig.text(5, 10, 13), "ABCD");
  EXPECT_EQ(rig.cell(5, 10).attr, 4);
  EXPECT_FALSE(rig.p.toolRunning);
  EXPECT_EQ(rig.cell(22, 1), (Cell{128, 14}));  // the prompt is gone
}

TEST(MoveHandler, BlanksTheSourceInTheCurrentColour) {
  ToolRig rig(13);
  PutBlock(rig);
  PickBlockAndPaste(rig, 30, 10);
  ASSERT_TRUE(rig.run([&] { MoveHandler(rig.p); }));
  EXPECT_EQ(rig.text(10, 30, 33), "ABCD");
  EXPECT_EQ(rig.text(11, 30, 33), "EFGH");
  EXPECT_EQ(rig.text(5, 10, 13), "    ");
  EXPECT_EQ(rig.text(6, 10, 13), "    ");
  EXPECT_EQ(rig.cell(5, 10).attr, 13);
  EXPECT_FALSE(rig.p.moveRequested);
  EXPECT_FALSE(rig.p.toolRunning);
}

TEST(CopyBlock, EscBeforeThePasteErasesOnlyForAMove) {
  struct Case {
    bool move;
    std::string row5;
  } cases[] = {{false, "ABCD"}, {true, "    "}};
  for (const Case& c : cases) {
    ToolRig rig;
    PutBlock(rig);
    rig.click(10, 5).click(13, 6).host.after(0.4);
    rig.esc();
    ASSERT_TRUE(rig.run([&] { c.move ? MoveHandler(rig.p) : CopyHandler(rig.p); }));
    EXPECT_EQ(rig.text(5, 10, 13), c.row5) << c.move;
    EXPECT_FALSE(rig.p.toolRunning);
    EXPECT_FALSE(rig.p.moveRequested);
    EXPECT_EQ(rig.cell(22, 1), (Cell{128, 14}));
  }
}

TEST(CopyBlock, OverlappingPasteComesOutIntact) {
  struct Case {
    bool move;
    int column, row;
    std::string row5, row6, row7;  // columns 10..15
  } cases[] = {
      {false, 12, 5, "ABABCD", "EFEFGH", "      "},
      {true, 12, 5, "  ABCD", "  EFGH", "      "},
      {true, 11, 6, "      ", " ABCD ", " EFGH "},
  };
  for (const Case& c : cases) {
    ToolRig rig;
    PutBlock(rig);
    PickBlockAndPaste(rig, c.column, c.row);
    ASSERT_TRUE(rig.run([&] { c.move ? MoveHandler(rig.p) : CopyHandler(rig.p); }));
    EXPECT_EQ(rig.text(5, 10, 15), c.row5) << c.move << c.column;
    EXPECT_EQ(rig.text(6, 10, 15), c.row6) << c.move << c.column;
    EXPECT_EQ(rig.text(7, 10, 15), c.row7) << c.move << c.column;
  }
}

TEST(CopyBlock, PasteIsClippedAtColumn80AndRow21WithoutWrapping) {
  struct Case {
    int column, row;
    int checkRow;
    std::string expected;  // columns 77..80 of checkRow
    int nextRow;           // first column of this row stays blank
  } cases[] = {
      {78, 10, 10, " ABC", 11},
      {78, 10, 11, " EFG", 12},
      {80, 21, 21, "   A", 22},
  };
  for (const Case& c : cases) {
    ToolRig rig;
    PutBlock(rig);
    PickBlockAndPaste(rig, c.column, c.row);
    rig.p.toolRunning = true;
    ASSERT_TRUE(rig.run([&] { CopyBlock(rig.p); }));
    EXPECT_EQ(rig.text(c.checkRow, 77, 80), c.expected) << c.column << "," << c.row;
    if (c.nextRow <= 21) {
      EXPECT_EQ(rig.cell(c.nextRow, 1).ch, ' ') << c.column << "," << c.row;
    }
    EXPECT_EQ(rig.text(22, 1, 63), kPastePrompt) << "the bar rows are never pasted on";
    EXPECT_EQ(rig.cell(22, 80).ch, ' ') << c.column << "," << c.row;
  }
}

TEST(CopyBlock, PasteClickOnTheBarRowsPastesNothing) {
  for (int row : {22, 23}) {
    ToolRig rig;
    PutBlock(rig);
    std::string bar23 = rig.text(23, 1, 80);
    PickBlockAndPaste(rig, 10, row);
    rig.p.toolRunning = true;
    ASSERT_TRUE(rig.run([&] { CopyBlock(rig.p); }));
    EXPECT_EQ(rig.text(22, 1, 63), kPastePrompt) << row;
    EXPECT_EQ(rig.text(23, 1, 80), bar23) << row;
  }
}

TEST(CopyBlock, PressAfterTheSecondCornerIsThePasteClick) {
  ToolRig rig;
  PutBlock(rig);
  // A double click on the second corner: the second press comes during the delay.
  rig.click(10, 5).click(13, 6).host.after(0.1).click(13, 6).after(0.5);
  ASSERT_TRUE(rig.run([&] { CopyHandler(rig.p); }));
  EXPECT_EQ(rig.text(6, 10, 16), "EFGABCD");
  EXPECT_EQ(rig.text(7, 13, 16), "EFGH");
}

TEST(CopyBlock, OneCellBlockCopiesOneCharacter) {
  ToolRig rig;
  PutBlock(rig);
  rig.click(12, 6).click(12, 6).host.after(0.3);
  rig.click(40, 3);
  ASSERT_TRUE(rig.run([&] { CopyHandler(rig.p); }));
  EXPECT_EQ(rig.text(3, 39, 41), " G ");
  EXPECT_EQ(rig.text(4, 40, 40), " ");
}

TEST(MoveHandler, BlockOfPaletteCellsIsCopiedAndTheBarComesBack) {
  ToolRig rig;
  std::string bar22 = rig.text(22, 1, 80), bar23 = rig.text(23, 1, 80);
  rig.click(1, 22).click(3, 23).host.after(0.3);
  rig.click(10, 5);
  ASSERT_TRUE(rig.run([&] { MoveHandler(rig.p); }));
  // Row 22 holds the prompt by then, so only row 23 brings palette characters.
  EXPECT_EQ(rig.text(5, 10, 12), "   ");
  EXPECT_EQ(rig.text(6, 10, 12), "\xBF\xC0\xC1");
  EXPECT_EQ(rig.text(22, 1, 80), bar22);
  EXPECT_EQ(rig.text(23, 1, 80), bar23);
}

}  // namespace
}  // namespace celbox
