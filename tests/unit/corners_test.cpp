#include "tools/corners.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/colors.h"
#include "support/scripted_host.h"
#include "support/tool_rig.h"
#include "tools/box.h"

namespace celbox {
namespace {

using testing::ToolRig;

constexpr std::string_view kFirstPrompt =
    "                      choose FIRST cornor                      ";
constexpr std::string_view kSecondPrompt =
    "                      choose SECOND cornor                     ";

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};

// PickCorners as a tool runs it (toolRunning); false when the script ran out first.
bool Pick(ToolRig& rig, Rect& r) {
  rig.p.toolRunning = true;
  return rig.run([&] { PickCorners(rig.p, r.left, r.top, r.right, r.bottom); });
}

TEST(AttributeToColor, TurnsEveryAttributeIntoAColourNumber) {
  struct Case {
    int attribute, color;
  } cases[] = {{0, 0},   {15, 15}, {113, 1}, {128, 16}, {132, 20}, {143, 31},
               {112, 0}, {30, 30}, {100, 4}, {148, 20}, {240, 16}, {255, 31}};
  for (int attribute = 0; attribute < 256; ++attribute) {
    EXPECT_TRUE(AttributeToColor(attribute) >= 0 && AttributeToColor(attribute) <= 31) << attribute;
  }
  for (const Case& c : cases) EXPECT_EQ(AttributeToColor(c.attribute), c.color) << c.attribute;
}

TEST(PickCorners, AnyOrderOfCornersGivesTheSortedRectangle) {
  struct Case {
    int c1, r1, c2, r2;
  } cases[] = {{10, 5, 20, 8}, {20, 8, 10, 5}, {20, 5, 10, 8}, {10, 8, 20, 5}};
  for (const Case& c : cases) {
    ToolRig rig;
    rig.click(c.c1, c.r1).click(c.c2, c.r2);
    Rect r;
    ASSERT_TRUE(Pick(rig, r)) << c.c1 << "," << c.r1;
    EXPECT_EQ(r, (Rect{10, 5, 20, 8})) << c.c1 << "," << c.r1;
    EXPECT_TRUE(rig.p.toolRunning);
  }
}

TEST(PickCorners, BothCornersOnOneCellRestoreItsCharacterAndColour) {
  ToolRig rig;
  rig.put(5, 10, "A", 4);
  rig.click(10, 5).click(10, 5);
  Rect r;
  ASSERT_TRUE(Pick(rig, r));
  EXPECT_EQ(r, (Rect{10, 5, 10, 5}));
  EXPECT_EQ(rig.cell(5, 10), (Cell{'A', 4}));
  // The callers draw in the prompt's colour on background 0.
  EXPECT_EQ(rig.p.console.foreground(), 13);
  EXPECT_EQ(rig.p.console.background(), 0);
}

TEST(PickCorners, FirstCornerIsMarkedAndEscLeavesTheMarker) {
  ToolRig rig;
  rig.put(5, 10, "A", 4);
  rig.click(10, 5).host.after(0.1);
  rig.esc();
  Rect r;
  ASSERT_TRUE(Pick(rig, r));
  EXPECT_FALSE(rig.p.toolRunning);
  EXPECT_EQ(rig.cell(5, 10), (Cell{'A', 112}));
  EXPECT_EQ(rig.text(22, 1, 63), kSecondPrompt);
  EXPECT_EQ(rig.cell(22, 1).attr, 13);
}

TEST(PickCorners, FirstPromptStandsUntilTheFirstPress) {
  ToolRig rig;
  rig.host.move(10, 5).after(0.1);
  rig.esc();
  Rect r;
  ASSERT_TRUE(Pick(rig, r));
  EXPECT_EQ(rig.text(22, 1, 63), kFirstPrompt);
  EXPECT_EQ(rig.cell(22, 25).attr, 13);
  EXPECT_EQ(rig.cell(5, 10), (Cell{' ', 7}));  // nothing marked
}

TEST(PickCorners, SecondPromptIsRewrittenAfterAHotKeyRedrewTheBar) {
  ToolRig rig;
  rig.click(10, 5).host.after(0.1).fkey(9).after(0.1);
  rig.esc();
  Rect r;
  ASSERT_TRUE(Pick(rig, r));
  EXPECT_EQ(rig.text(22, 1, 63), kSecondPrompt);
}

TEST(PickCorners, PromptColourIsReadFromTheBarWhenAHotKeyRedrewIt) {
  ToolRig rig;
  // F9 before the first press puts a palette cell (colour 14) under row 22, column 25.
  rig.host.after(0.1).fkey(9).after(0.1);
  rig.click(10, 5).click(20, 8);
  Rect r;
  ASSERT_TRUE(Pick(rig, r));
  EXPECT_EQ(rig.p.console.foreground(), 14);
}

TEST(PickCorners, AToolStartedWhileTheMarkerIsBeingWrittenKeepsAColourNumber) {
  // A tool hot key run between the marker's colours (0 on 7) and the prompt's colours writes its
  // own prompt in 0 on 7 and reads its prompt colour back from it.
  ToolRig rig;
  rig.p.console.SetColors(0, 7);
  rig.click(10, 5).click(20, 8);
  ASSERT_TRUE(rig.run([&] { BoxHandler(rig.p); }));
  EXPECT_EQ(rig.cell(5, 10).ch, 0xDA);
  EXPECT_FALSE(rig.p.toolRunning);
}

// The same moment in a whole run: the tool key arrives while the marker's colours are in force,
// so its handler starts right after them, inside the first tool, and takes a corner of its own.
TEST(PickCorners, AToolKeyAtTheMarkersMomentRaisesNoFailure) {
  struct MarkerMomentHost : testing::ScriptedHost {
    Program* program = nullptr;
    bool sent = false;
    void pollInput(std::vector<InputEvent>& out, int waitMs) override {
      if (!sent && program->toolRunning && program->console.attribute() == 112) {
        KeyEvent altC = keyFor('c');
        altC.character = 0;
        altC.modifiers = shift::kAlt;
        out.push_back(altC);
        sent = true;
      }
      ScriptedHost::pollInput(out, waitMs);
    }
  } host;
  Program p{host.ports()};
  host.program = &p;
  host.after(0.1).alt('b').after(0.1).move(10, 5).after(0.05).click(10, 5);
  host.after(0.3).move(30, 3).after(0.05).click(30, 3).after(0.3).esc().after(0.3);
  testing::RunScript(p);
  EXPECT_TRUE(host.sent);
  EXPECT_TRUE(p.recoveryInstalled) << "no unrecoverable failure";
  EXPECT_FALSE(p.toolRunning);
  EXPECT_EQ(p.console.activePage(), kDrawingPage);
}

// Presses that are not a corner: made before the tool started, several within one pass, the right
// button's. Either way the corners come out as (10, 5) and (20, 8).
TEST(PickCorners, OnlyOneLeftPressPerPassAfterTheStartTakesACorner) {
  struct Case {
    const char* what;
    std::function<void(ToolRig&)> input;
  } cases[] = {
      {"a press before the tool started",
       [](ToolRig& rig) {
         rig.host.click(3, 3);
         rig.p.mouse.GetButtons();  // the press is counted before the tool starts
         rig.click(10, 5).click(20, 8);
       }},
      {"several presses between two passes",
       [](ToolRig& rig) {
         rig.host.move(10, 5).after(0.05).click(10, 5).click(10, 5).click(10, 5).after(0.05);
         rig.click(20, 8);
       }},
      {"a right press",
       [](ToolRig& rig) {
         rig.host.move(30, 3).after(0.05).click(30, 3, 2).after(0.05);
         rig.click(10, 5).click(20, 8);
       }},
  };
  for (const Case& c : cases) {
    ToolRig rig;
    c.input(rig);
    Rect r;
    ASSERT_TRUE(Pick(rig, r)) << c.what;
    EXPECT_EQ(r, (Rect{10, 5, 20, 8})) << c.what;
  }
}

TEST(PickCorners, PointerRightOfThePaletteIsPushedBackToRow21) {
  struct Case {
    int column, row, y;
  } cases[] = {{70, 22, 160}, {65, 23, 160}, {64, 23, 176}};
  for (const Case& c : cases) {
    ToolRig rig;
    rig.host.move(c.column, c.row).after(0.1);
    rig.esc();
    Rect r;
    ASSERT_TRUE(Pick(rig, r));
    EXPECT_EQ(rig.p.mouse.x(), (c.column - 1) * 8) << c.column << "," << c.row;
    EXPECT_EQ(rig.p.mouse.y(), c.y) << c.column << "," << c.row;
  }
}

TEST(PickCorners, CornersCanLieOnTheBarRows) {
  struct Case {
    int c1, r1, c2, r2;
    Rect expected;
  } cases[] = {
      {64, 23, 1, 22, {1, 22, 64, 23}},
      // Pushed back to row 21, but the press of that pass takes the cell it read.
      {70, 22, 10, 5, {10, 5, 70, 22}},
      {10, 5, 80, 23, {10, 5, 80, 23}},
  };
  for (const Case& c : cases) {
    ToolRig rig;
    rig.click(c.c1, c.r1).click(c.c2, c.r2);
    Rect r;
    ASSERT_TRUE(Pick(rig, r)) << c.c1 << "," << c.r1;
    EXPECT_EQ(r, c.expected) << c.c1 << "," << c.r1;
  }
}

TEST(PickCorners, FirstCornerOfNoColourNumberIsRestoredInAValidColour) {
  struct Case {
    int foreground, background;
    uint8_t restored;
  } cases[] = {
      {0, 7, 0},     // 112: a marker left by a cancelled pick
      {20, 1, 132},  // 148: blinking red on blue
      {14, 1, 142},  // 30 converts to colour number 30 and is kept
  };
  for (const Case& c : cases) {
    ToolRig rig;
    rig.put(5, 10, "M", c.foreground, c.background);
    rig.click(10, 5).click(20, 8);
    Rect r;
    ASSERT_TRUE(Pick(rig, r)) << c.foreground;
    EXPECT_EQ(rig.cell(5, 10), (Cell{'M', c.restored})) << c.foreground;
  }
}

TEST(PickCorners, MarkerOfACancelledPickCanBeTheNextFirstCorner) {
  ToolRig rig;
  rig.put(5, 10, "A", 4);
  rig.click(10, 5).host.after(0.1);
  rig.esc();
  Rect r;
  ASSERT_TRUE(Pick(rig, r));
  ASSERT_EQ(rig.cell(5, 10).attr, 112);
  rig.click(10, 5).click(12, 6);
  ASSERT_TRUE(Pick(rig, r));
  EXPECT_EQ(r, (Rect{10, 5, 12, 6}));
  EXPECT_EQ(rig.cell(5, 10), (Cell{'A', 0}));
}

}  // namespace
}  // namespace celbox
