#include "art/drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "program/drawing_view.h"
#include "program/undo_history.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

TEST(DrawingTest, ResizeKeepsTheCellsThatStayAndClampsToTheLimits) {
  struct Case {
    int columns, rows;
    int wantColumns, wantRows;
  };
  const Case cases[] = {
      {160, 400, 160, 400},  {40, 10, 40, 10},          {1, 1, 1, 1},
      {0, -5, 1, 1},         {3001, 20001, 3000, 20000}, {80, 21, 80, 21},
  };
  for (const Case& c : cases) {
    Drawing drawing;
    drawing.set(1, 1, Cell{'a', 0x1E});
    drawing.set(21, 80, Cell{'z', 0x4F});
    drawing.resize(c.columns, c.rows, Cell{'.', 0x07});
    EXPECT_EQ(drawing.columns(), c.wantColumns) << c.columns << "x" << c.rows;
    EXPECT_EQ(drawing.rows(), c.wantRows) << c.columns << "x" << c.rows;
    EXPECT_TRUE(drawing.at(1, 1) == (Cell{'a', 0x1E}));
    const bool cornerStays = c.wantColumns >= 80 && c.wantRows >= 21;
    if (cornerStays) {
      EXPECT_TRUE(drawing.at(21, 80) == (Cell{'z', 0x4F}));
    }
    if (c.wantColumns > 80 || c.wantRows > 21) {
      EXPECT_TRUE(drawing.at(drawing.rows(), drawing.columns()) == (Cell{'.', 0x07}));
    }
  }
  Drawing drawing;
  drawing.set(22, 1, Cell{'x', 7});  // outside: nothing written, nothing broken
  drawing.set(0, 0, Cell{'x', 7});
  EXPECT_TRUE(drawing.sameCells(Drawing()));
}

// The journal hears of each row once a step, before it changes, and of a replacement whole.
TEST(DrawingTest, TheJournalHearsOfEachRowOnceBeforeItChanges) {
  struct Journal : RowJournal {
    void beforeChange(int row) override { rows.push_back(row); }
    void beforeReplace() override { ++replaced; }
    std::vector<int> rows;
    int replaced = 0;
  } journal;
  Drawing drawing;
  drawing.setJournal(&journal);
  drawing.set(3, 1, Cell{'a', 7});
  drawing.set(3, 2, Cell{'b', 7});
  drawing.set(5, 1, Cell{' ', 7});  // the value it has: no change
  drawing.rowForWriting(7)[0] = Cell{'c', 7};
  EXPECT_EQ(journal.rows, (std::vector<int>{3, 7}));
  drawing.resetJournal();
  drawing.set(3, 3, Cell{'d', 7});
  EXPECT_EQ(journal.rows, (std::vector<int>{3, 7, 3}));
  drawing.resize(100, 30);
  drawing = Drawing();
  EXPECT_EQ(journal.replaced, 2);
  drawing.setJournal(nullptr);
}

// Undo over the whole drawing: cells far below the page, and a change of size.
TEST(DrawingTest, UndoPutsBackRowsBeyondThePageAndTheSize) {
  testing::ScriptedHost host;
  Console console{host};
  Drawing drawing(80, 400);
  DrawingView view{console, drawing, 1};
  UndoHistory history{view};
  {
    UndoStep step(history);
    view.put(399, 80, Cell{'q', 0x1F});
    view.put(1, 1, Cell{'p', 0x1F});
  }
  EXPECT_TRUE(console.cellAt(1, 1, 1) == (Cell{'p', 0x1F})) << "the page shows what it holds";
  // A step that changes two cells holds those cells, not their rows or the drawing.
  EXPECT_LT(history.bytesHeld(), 200u);
  {
    UndoStep step(history);
    drawing.resize(80, 21);
    view.fit();
  }
  EXPECT_EQ(drawing.rows(), 21);
  EXPECT_TRUE(history.undo());
  EXPECT_EQ(drawing.rows(), 400);
  EXPECT_TRUE(drawing.at(399, 80) == (Cell{'q', 0x1F}));
  EXPECT_TRUE(history.undo());
  EXPECT_TRUE(drawing.at(399, 80) == Cell{});
  EXPECT_TRUE(drawing.at(1, 1) == Cell{});
  EXPECT_TRUE(console.cellAt(1, 1, 1) == Cell{});
  EXPECT_TRUE(history.redo());
  EXPECT_TRUE(drawing.at(399, 80) == (Cell{'q', 0x1F}));
}

// The history holds no more than its bytes allow, the newest step always; undo and redo of a
// step that changed the size keep the count of bytes right.
TEST(DrawingTest, TheHistoryKeepsWithinItsBytes) {
  testing::ScriptedHost host;
  Console console{host};
  Drawing drawing(80, 400);
  DrawingView view{console, drawing, 1};
  UndoHistory history{view, 100'000};
  for (uint8_t code : {'a', 'b', 'c', 'd'}) {
    UndoStep step(history);
    drawing.fill(Cell{code, 7});  // 32,000 cells: 64 KB a step
  }
  EXPECT_EQ(history.undoSteps(), 1u);
  EXPECT_LE(history.bytesHeld(), 100'000u);
  {
    UndoStep step(history);
    drawing.resize(10, 10);
  }
  EXPECT_EQ(history.undoSteps(), 1u) << "the newest step stays, however large";
  const std::size_t held = history.bytesHeld();
  EXPECT_TRUE(history.undo());
  EXPECT_EQ(drawing.rows(), 400);
  EXPECT_TRUE(history.redo());
  EXPECT_EQ(drawing.rows(), 10);
  EXPECT_EQ(history.bytesHeld(), held);
  history.forget();
  EXPECT_EQ(history.bytesHeld(), 0u);
}

}  // namespace
}  // namespace celbox
