#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/mouse_driver.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::ScriptedHost;
using XY = std::pair<int, int>;

// Lets the driver's idle waits pass even when the script is used up, and counts them.
class EndlessHost : public ScriptedHost {
 public:
  int waits = 0;
  void pollInput(std::vector<InputEvent>& out, int waitMs) override {
    if (waitMs != 0) ++waits;
    try {
      ScriptedHost::pollInput(out, waitMs);
    } catch (const testing::ScriptEnded&) {
    }
  }
};

class MouseTest : public ::testing::Test {
 protected:
  MouseTest() {
    console.attachMouse(&mouse);
    console.SelectPages(1, 1);
    mouse.MouseReset();
  }

  EndlessHost host;
  Console console{host};
  MouseDriver mouse{console};
};

TEST(MouseReset, ReportsTheButtonsOfThePointingDevice) {
  for (int buttons : {2, 0}) {
    ScriptedHost host;
    host.setMouseButtons(buttons);
    Console console(host);
    MouseDriver mouse(console);
    console.attachMouse(&mouse);
    EXPECT_EQ(mouse.MouseReset(), buttons);
  }
}

TEST_F(MouseTest, ResetHidesCentresAndFreesThePointer) {
  mouse.ShowPointer();
  mouse.SetPointerLimits(0, 144, 632, 176);
  host.click(3, 20);
  mouse.GetButtons();
  mouse.MouseReset();
  EXPECT_EQ(mouse.level(), -1);
  EXPECT_EQ(mouse.GetPointer(), XY(320, 96));
  EXPECT_EQ(mouse.GetPressCounts(), XY(0, 0));
  mouse.SetPointer(632, 192);
  EXPECT_EQ(mouse.GetPointer(), XY(632, 192));
}

TEST_F(MouseTest, VisibilityIsACountedLevelNeverAboveShown) {
  mouse.ShowPointer();
  EXPECT_TRUE(mouse.pointerShown());
  mouse.HidePointer();
  mouse.HidePointer();
  mouse.ShowPointer();
  EXPECT_FALSE(mouse.pointerShown());
  mouse.ShowPointer();
  mouse.ShowPointer();
  mouse.ShowPointer();
  EXPECT_EQ(mouse.level(), 0);
  mouse.HidePointer();
  EXPECT_FALSE(mouse.pointerShown());
}

TEST_F(MouseTest, PositionsStayOnTheGridInsideTheLimits) {
  struct Case {
    int minX, minY, maxX, maxY, x, y;
    XY expected;
  } cases[] = {
      {0, 0, 632, 176, 0, 160, {0, 160}},      // row 21
      {0, 144, 632, 176, 0, 100, {0, 144}},    // row 19
      {0, 0, 632, 176, 700, 300, {632, 176}},  // past the bottom right
      {0, 0, 632, 192, -50, -1, {0, 0}},
      {0, 0, 632, 192, 13, 20, {8, 16}},       // off the grid: the cell it lies in
      {100, 0, 632, 192, 0, 0, {104, 0}},      // an off-grid limit keeps the pointer inside
      {632, 176, 0, 0, 700, 300, {632, 176}},  // the pairs taken in either order
      {-100, -100, 9999, 9999, 9999, 9999, {632, 192}},  // limits clamped to the grid
  };
  for (const Case& c : cases) {
    mouse.SetPointerLimits(c.minX, c.minY, c.maxX, c.maxY);
    mouse.SetPointer(c.x, c.y);
    EXPECT_EQ(mouse.GetPointer(), c.expected) << c.x << "," << c.y;
  }
}

TEST_F(MouseTest, NewLimitsMoveThePointerInside) {
  mouse.SetPointer(320, 40);
  mouse.SetPointerLimits(0, 144, 632, 176);
  EXPECT_EQ(mouse.GetPointer(), XY(320, 144));
  mouse.SetPointerLimits(0, 0, 200, 100);
  EXPECT_EQ(mouse.GetPointer(), XY(200, 96));
}

TEST_F(MouseTest, ReportsMoveThePointerToTheirCellWithinTheLimits) {
  mouse.SetPointerLimits(0, 0, 632, 176);
  host.move(10, 5);
  EXPECT_EQ(mouse.GetPointer(), XY(72, 32));
  host.after(0.1).move(90, 25);  // outside the grid and below the limits
  console.Delay(0.2);
  EXPECT_EQ(mouse.GetPointer(), XY(632, 176));
}

TEST_F(MouseTest, PressCountsCountEveryPressOnceAndClear) {
  EXPECT_EQ(mouse.GetPressCounts(), XY(0, 0));
  EXPECT_EQ(mouse.GetPressCounts(), XY(0, 0));
  host.click(5, 5).click(6, 6, 2).click(7, 7).click(7, 7, 1);
  EXPECT_EQ(mouse.GetPressCounts(), XY(2, 1));  // the middle button is ignored
  EXPECT_EQ(mouse.GetPressCounts(), XY(0, 0));
}

TEST_F(MouseTest, APressIsSeenHeldOnceEvenWhenItsReleaseCameWithIt) {
  host.click(5, 5);
  EXPECT_EQ(mouse.GetButtons(), XY(-1, 0));
  EXPECT_EQ(mouse.GetButtons(), XY(0, 0));
  EXPECT_EQ(mouse.GetPressCounts(), XY(1, 0));
  host.after(0.1).press(5, 5, 2);
  host.after(0.1).release(5, 5, 2);
  console.Delay(0.15);
  EXPECT_EQ(mouse.GetButtons(), XY(0, -1));
  console.WriteText("x");                    // news: the read answers without waiting
  EXPECT_EQ(mouse.GetButtons(), XY(0, -1));  // still held: its release has not come
  console.Delay(0.1);
  EXPECT_EQ(mouse.GetButtons(), XY(0, 0));
}

TEST_F(MouseTest, AClickPickedUpByThePressCountsIsNotHeldAfterwards) {
  mouse.GetButtons();
  mouse.GetPressCounts();
  host.after(0.05).click(5, 5);  // a corner picked by a tool
  while (mouse.GetPressCounts().first == 0) {
  }
  int waits = host.waits;
  EXPECT_EQ(mouse.GetButtons(), XY(0, 0));
  EXPECT_EQ(host.waits, waits);  // the press arrived since the buttons were last read
  host.after(0.1).press(5, 5);   // still held after it was counted
  console.Delay(0.15);
  EXPECT_EQ(mouse.GetPressCounts(), XY(1, 0));
  EXPECT_EQ(mouse.GetButtons(), XY(-1, 0));
}

TEST_F(MouseTest, AReleaseNobodyReadIsSettledByTheSecondReadThatIsNotOfTheButtons) {
  const struct {
    const char* name;
    std::function<void()> reads;
    XY buttons;  // what GetButtons sees after them
  } cases[] = {
      {"the loop's pointer read", [this] { mouse.GetPointer(); }, XY(-1, 0)},
      {"two key reads",
       [this] {
         console.PollKey();
         console.PollKey();
       },
       XY(0, 0)},
      {"a wait, then the pointer",
       [this] {
         console.Delay(0.1);
         mouse.GetPointer();
       },
       XY(0, 0)},
      {"two pointer reads (a push-back pass)",
       [this] {
         mouse.GetPointer();
         mouse.GetPointer();
       },
       XY(0, 0)},
  };
  for (const auto& c : cases) {
    host.click(5, 5);
    console.SetCursor(1, 1);
    c.reads();
    EXPECT_EQ(mouse.GetButtons(), c.buttons) << c.name;
    EXPECT_EQ(mouse.GetButtons(), XY(0, 0)) << c.name;
    EXPECT_EQ(mouse.GetPressCounts(), XY(1, 0)) << c.name;  // counted either way
  }
  // A button still held stays held however long nobody reads it.
  host.press(5, 5);
  console.PollKey();
  console.PollKey();
  EXPECT_EQ(mouse.GetButtons(), XY(-1, 0));
  host.release(5, 5);
  // A click held back for the next pointer read has waited through the key reads too.
  mouse.GetPointer();
  host.click(9, 9);
  console.PollKey();
  console.PollKey();
  mouse.GetPointer();
  EXPECT_EQ(mouse.GetButtons(), XY(0, 0));
}

TEST_F(MouseTest, APressAtACellNotYetReadWaitsForThePointerRead) {
  host.move(2, 2);
  EXPECT_EQ(mouse.GetPointer(), XY(8, 8));
  host.click(10, 5);
  console.SetCursor(1, 1);  // arrives between the pointer read and the button read
  EXPECT_EQ(mouse.GetButtons(), XY(0, 0));
  EXPECT_EQ(mouse.GetPointer(), XY(72, 32));
  EXPECT_EQ(mouse.GetButtons(), XY(-1, 0));  // acted on at the cell just read
  EXPECT_EQ(mouse.GetPressCounts(), XY(1, 0));
  // At the cell already read, a press needs no wait.
  host.after(0.1).press(10, 5);
  console.Delay(0.15);
  EXPECT_EQ(mouse.GetButtons(), XY(-1, 0));
}

TEST_F(MouseTest, MotionWithNoButtonReleasesAButtonStillHeld) {
  host.press(5, 5).move(6, 5, 0);
  EXPECT_EQ(mouse.GetButtons(), XY(-1, 0));
  host.after(0.1).move(7, 5);  // the release got lost
  console.Delay(0.15);
  EXPECT_EQ(mouse.GetButtons(), XY(0, 0));
  // Also when the press and the motion come together, the press is seen first.
  host.after(0.1).press(8, 5, 2).move(9, 5);
  console.Delay(0.15);
  EXPECT_EQ(mouse.GetButtons(), XY(0, -1));
  EXPECT_EQ(mouse.GetButtons(), XY(0, 0));
}

TEST_F(MouseTest, PointerMovesAndVisibilityReachTheScreen) {
  mouse.ShowPointer();
  mouse.GetPointer();
  mouse.GetPointer();  // unchanged: presents and waits
  EXPECT_EQ(host.lastFrame().cells[12][40].attr, 0x70);
  mouse.SetPointer(0, 0);
  mouse.GetPointer();
  mouse.GetPointer();
  EXPECT_EQ(host.lastFrame().cells[0][0].attr, 0x70);
  EXPECT_EQ(host.lastFrame().cells[12][40].attr, 0x07);
  mouse.HidePointer();
  mouse.GetButtons();
  mouse.GetButtons();
  EXPECT_EQ(host.lastFrame().cells[0][0].attr, 0x07);
}

TEST_F(MouseTest, ReadsWaitOnlyWhileNothingChanges) {
  mouse.GetPointer();
  mouse.GetButtons();
  EXPECT_EQ(host.waits, 0);  // the first read of each kind answers at once
  mouse.GetPointer();
  EXPECT_EQ(host.waits, 1);
  host.after(host.now() + 0.005).move(3, 4);  // arrives during the next wait
  mouse.GetButtons();
  EXPECT_EQ(host.waits, 2);
  EXPECT_EQ(mouse.GetPointer(), XY(16, 24));  // news: no wait
  EXPECT_EQ(mouse.GetButtons(), XY(0, 0));
  EXPECT_EQ(host.waits, 2);
  mouse.GetButtons();
  EXPECT_EQ(host.waits, 3);
}

TEST(PixelToCell, RoundsHalfToEven) {
  struct Case {
    int x, y;
    XY cell;
  } cases[] = {{0, 0, {1, 1}},  {632, 176, {80, 23}}, {0, 160, {1, 21}}, {4, 12, {2, 2}},
               {20, 0, {4, 1}}, {12, 4, {2, 2}},      {28, 0, {4, 1}},   {632, 192, {80, 25}}};
  for (const Case& c : cases) {
    EXPECT_EQ(MouseDriver::PixelToCell(c.x, c.y), c.cell) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace celbox
