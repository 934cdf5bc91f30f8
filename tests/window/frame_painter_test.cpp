#include "window/frame_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_font.h"

namespace celbox {
namespace {

using testing::TestFont;

// The pixel at (x, y) of cell (row, column), 1-based cells.
uint32_t CellPixel(const FramePainter& painter, int row, int column, int x, int y) {
  return painter.pixel((column - 1) * kGlyphWidth + x, (row - 1) * kGlyphHeight + y);
}

constexpr BlinkPhase kAllOn{true, true};
constexpr BlinkPhase kTextOff{false, true};
constexpr BlinkPhase kCursorOff{true, false};

TEST(FramePainter, TheSixteenColoursAreTheVgaValues) {
  const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  Frame frame;
  for (int c = 0; c < 16; ++c) {
    frame.cells[0][c] = {219, static_cast<uint8_t>(c)};       // a full block in colour c
    frame.cells[1][c] = {' ', static_cast<uint8_t>(c << 4)};  // a blank on background c
  }
  FramePainter painter(TestFont());
  painter.paint(frame, kAllOn);
  for (int c = 0; c < 16; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(CellPixel(painter, 1, c + 1, 3, 7), 0xFF000000 | expected[c]);
    // Bit 7 of the attribute is blink: backgrounds are the eight dark colours.
    EXPECT_EQ(CellPixel(painter, 2, c + 1, 3, 7), 0xFF000000 | expected[c & 7]);
  }
}

TEST(FramePainter, GlyphPixelsInTheCellsColours) {
  Frame frame;
  frame.cells[4][9] = {'A', 0x1E};  // yellow on blue at row 5, column 10
  FramePainter painter(TestFont());
  painter.paint(frame, kAllOn);
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      EXPECT_EQ(CellPixel(painter, 5, 10, x, y),
                TestFont().pixel('A', x, y) ? kVgaColours[14] : kVgaColours[1])
          << x << "," << y;
    }
  }
}

TEST(FramePainter, BlinkingCellsShowTheirBackgroundInTheOffPhase) {
  Frame frame;
  frame.cells[0][0] = {219, 0x9E};  // blinking yellow block on blue
  frame.cells[0][1] = {219, 0x1E};  // the same, steady
  FramePainter painter(TestFont());
  painter.paint(frame, kAllOn);
  EXPECT_EQ(CellPixel(painter, 1, 1, 0, 0), kVgaColours[14]);
  EXPECT_TRUE(painter.paint(frame, kTextOff));
  EXPECT_EQ(CellPixel(painter, 1, 1, 0, 0), kVgaColours[1]);
  EXPECT_EQ(CellPixel(painter, 1, 2, 0, 0), kVgaColours[14]);
  EXPECT_TRUE(painter.paint(frame, kAllOn));
  EXPECT_EQ(CellPixel(painter, 1, 1, 0, 0), kVgaColours[14]);
}

TEST(FramePainter, WithIceColoursBit7IsABrightBackgroundThatNeverBlinks) {
  Frame frame;
  frame.cells[0][0] = {219, 0x9E};  // yellow block; in blink mode blinking, on blue
  frame.cells[0][1] = {' ', 0xC0};  // a blank on background 12
  frame.cells[0][2] = {' ', 0x40};  // a blank on background 4, the same in either mode
  FramePainter painter(TestFont());
  painter.paint(frame, kTextOff);
  EXPECT_EQ(CellPixel(painter, 1, 1, 0, 0), kVgaColours[1]);  // blinked off
  EXPECT_EQ(CellPixel(painter, 1, 2, 0, 0), kVgaColours[4]);
  // Switching the mode repaints the cells whose look it changes, whatever else changed.
  EXPECT_TRUE(painter.paint(frame, kTextOff, true));
  EXPECT_EQ(CellPixel(painter, 1, 1, 0, 0), kVgaColours[14]);  // shown in the off phase
  EXPECT_EQ(CellPixel(painter, 1, 2, 0, 0), kVgaColours[12]);
  EXPECT_EQ(CellPixel(painter, 1, 3, 0, 0), kVgaColours[4]);
  frame.cells[0][0].ch = ' ';
  EXPECT_TRUE(painter.paint(frame, kTextOff, true));
  EXPECT_EQ(CellPixel(painter, 1, 1, 0, 0), kVgaColours[9]);  // background 9: bright blue
  EXPECT_FALSE(painter.paint(frame, kAllOn, true));           // the phase turns; nothing blinks
  EXPECT_EQ(MsUntilBlinkTurns(frame, 0, true), -1);
  EXPECT_EQ(MsUntilBlinkTurns(frame, 0, false), 229);
  EXPECT_TRUE(painter.paint(frame, kAllOn, false));
  EXPECT_EQ(CellPixel(painter, 1, 1, 0, 0), kVgaColours[1]);
}

// The columns drawn in each row as "row:first-last", rows with none left out.
std::string ChangedCells(const FramePainter& painter) {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    const ColumnSpan& span = painter.changed()[row - 1];
    if (span.empty()) continue;
    text += " " + std::to_string(row) + ":" + std::to_string(span.first) + "-" +
            std::to_string(span.last);
  }
  return text;
}

TEST(FramePainter, ReportsTheCellsOfEachRowItDrewAgain) {
  Frame frame;
  FramePainter painter(TestFont());
  painter.paint(frame, kAllOn);
  std::string everything;
  for (int row = 1; row <= kRows; ++row) everything += " " + std::to_string(row) + ":1-80";
  EXPECT_EQ(ChangedCells(painter), everything);
  frame.cells[2][4] = {'a', 0x07};
  frame.cells[2][69] = {'b', 0x07};
  frame.cells[24][0] = {'c', 0x07};
  frame.cursorShown = true;
  frame.cursorRow = 10;
  frame.cursorColumn = 30;
  painter.paint(frame, kAllOn);
  EXPECT_EQ(ChangedCells(painter), " 3:5-70 10:30-30 25:1-1");
  // The cursor moves: its old cell is drawn again as well as its new one.
  frame.cursorRow = 11;
  painter.paint(frame, kAllOn);
  EXPECT_EQ(ChangedCells(painter), " 10:30-30 11:30-30");
  EXPECT_FALSE(painter.paint(frame, kAllOn));
  EXPECT_EQ(ChangedCells(painter), "");
}

TEST(FramePainter, TheCursorCoversItsScanLinesInTheForegroundAndBlinks) {
  struct Case {
    int start, stop;
    int firstLine, lastLine;  // drawn; first > last: none
  };
  const Case cases[] = {
      // Shapes within the 8 lines of the older cell scale to the 16 of this one.
      {4, 5, 8, 11}, {6, 7, 12, 15},   {0, 0, 0, 1}, {0, 15, 0, 15},
      {6, 8, 6, 8},  {14, 31, 14, 15}, {7, 6, 1, 0}, {16, 20, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << ".." << c.stop);
    Frame frame;
    frame.cells[2][4] = {' ', 0x1C};  // red on blue
    frame.cursorShown = true;
    frame.cursorRow = 3;
    frame.cursorColumn = 5;
    frame.cursorStart = c.start;
    frame.cursorStop = c.stop;
    FramePainter painter(TestFont());
    painter.paint(frame, kAllOn);
    for (int y = 0; y < kGlyphHeight; ++y) {
      bool covered = y >= c.firstLine && y <= c.lastLine;
      EXPECT_EQ(CellPixel(painter, 3, 5, 2, y), covered ? kVgaColours[12] : kVgaColours[1]) << y;
    }
    painter.paint(frame, kCursorOff);
    for (int y = 0; y < kGlyphHeight; ++y)
      EXPECT_EQ(CellPixel(painter, 3, 5, 2, y), kVgaColours[1]);
  }
}

TEST(FramePainter, ACursorAtColumn81ShowsAt80AndAMovedCursorLeavesNothingBehind) {
  Frame frame;
  frame.cursorShown = true;
  frame.cursorRow = 1;
  frame.cursorColumn = 81;
  frame.cursorStart = 0;
  frame.cursorStop = 15;
  FramePainter painter(TestFont());
  painter.paint(frame, kAllOn);
  EXPECT_EQ(CellPixel(painter, 1, 80, 0, 0), kVgaColours[7]);
  frame.cursorColumn = 2;
  EXPECT_TRUE(painter.paint(frame, kAllOn));
  EXPECT_EQ(CellPixel(painter, 1, 80, 0, 0), kVgaColours[0]);
  EXPECT_EQ(CellPixel(painter, 1, 2, 0, 0), kVgaColours[7]);
}

TEST(FramePainter, NothingIsPaintedWhenNothingLooksDifferent) {
  Frame frame;
  frame.cells[0][0] = {'x', 0x07};
  FramePainter painter(TestFont());
  EXPECT_TRUE(painter.paint(frame, kAllOn));
  EXPECT_FALSE(painter.paint(frame, kAllOn));
  // Phases turn, but nothing on this screen blinks.
  EXPECT_FALSE(painter.paint(frame, kTextOff));
  EXPECT_FALSE(painter.paint(frame, kCursorOff));
  frame.cells[0][0].ch = 'y';
  EXPECT_TRUE(painter.paint(frame, kCursorOff));
}

TEST(Blink, PhasesFollowTheVgaFrameCounter) {
  // At 70 frames a second: the text turns every 16 frames (228.6 ms), the cursor every 8.
  struct Case {
    int64_t ms;
    BlinkPhase phase;
  };
  const Case cases[] = {
      {0, {true, true}},    {114, {true, true}},   {115, {true, false}}, {228, {true, false}},
      {229, {false, true}}, {343, {false, false}}, {458, {true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(BlinkPhaseAt(c.ms), c.phase) << c.ms;
}

TEST(Blink, TheNextTurnIsOnlyAwaitedWhenSomethingBlinks) {
  Frame still;
  EXPECT_EQ(MsUntilBlinkTurns(still, 100), -1);
  Frame blinking = still;
  blinking.cells[10][10].attr = 0x87;
  EXPECT_EQ(MsUntilBlinkTurns(blinking, 0), 229);
  EXPECT_EQ(MsUntilBlinkTurns(blinking, 228), 1);
  Frame cursor = still;
  cursor.cursorShown = true;
  EXPECT_EQ(MsUntilBlinkTurns(cursor, 100), 15);
  cursor.cursorStart = 8;  // start after stop: no cursor to blink
  cursor.cursorStop = 2;
  EXPECT_EQ(MsUntilBlinkTurns(cursor, 100), -1);
}

TEST(Layout, TheLargestWholeScaleThatFitsCentred) {
  struct Case {
    int width, height;
    Layout layout;
  };
  const Case cases[] = {
      {640, 400, {1, 0, 0}},    {1280, 800, {2, 0, 0}},      {1279, 800, {1, 319, 200}},
      {1300, 900, {2, 10, 50}}, {1920, 1080, {2, 320, 140}}, {2000, 1300, {3, 40, 50}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayoutFor(c.width, c.height), c.layout) << c.width << "x" << c.height;
  }
}

TEST(Layout, WindowPointsToCells) {
  const Layout layout{2, 10, 50};
  struct Case {
    int x, y;
    CellPosition cell;
  };
  const Case cases[] = {
      {10, 50, {1, 1}}, {25, 81, {1, 1}},      {26, 82, {2, 2}}, {1289, 849, {80, 25}},
      {9, 49, {0, 0}},  {1290, 850, {81, 26}}, {0, 0, {0, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(CellAt(layout, c.x, c.y), c.cell) << c.x << "," << c.y;
}

// Every pixel of the rectangle becomes a scale x scale square in its place, and nothing around
// the copy is touched (a row of the window is longer than the copy: the pitch is kept).
TEST(CopyScaled, EachPixelBecomesASquareAndNothingAroundIsTouched) {
  std::vector<uint32_t> screen(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint32_t>(i * 2654435761u);
  const PixelRect rects[] = {{0, 0, kScreenWidth, kScreenHeight}, {8, 16, 24, 16}, {639, 399, 1, 1}};
  constexpr uint32_t kUntouched = 0xDEADBEEF;
  for (int scale : {1, 2, 3}) {
    for (const PixelRect& rect : rects) {
      SCOPED_TRACE(::testing::Message() << "scale " << scale << ", " << rect.x << "," << rect.y
                                      << " " << rect.w << "x" << rect.h);
      const int width = rect.w * scale + 5, height = rect.h * scale + 2;  // a margin right, below
      std::vector<uint32_t> window(static_cast<std::size_t>(width) * height, kUntouched);
      CopyScaled(screen.data(), rect, window.data(), width * 4, scale);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const bool inCopy = x < rect.w * scale && y < rect.h * scale;
          const uint32_t expected =
              inCopy ? screen[(rect.y + y / scale) * kScreenWidth + rect.x + x / scale] : kUntouched;
          ASSERT_EQ(window[y * width + x], expected) << "at " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace celbox
