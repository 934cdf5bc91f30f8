#include "screen/bottom_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "program/program.h"
#include "control/startup.h"
#include "support/page_text.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::At;
using testing::TextAt;

class BottomBar : public ::testing::Test {
 protected:
  BottomBar() {
    p.console.SelectPages(kDrawingPage, kDrawingPage);
    // Every cell holds 'x' in colour 2, so that a cell the bar must not touch shows it.
    p.console.SetColor(2);
    for (int row = 1; row <= 24; ++row) {
      p.console.SetCursor(row, 1);
      p.console.WriteText(std::string(80, 'x'));
    }
  }
  void ExpectColor(int row, int from, int to, int attribute) {
    for (int column = from; column <= to; ++column) {
      EXPECT_EQ(At(p, row, column).attr, attribute) << row << "," << column;
    }
  }
  static int Shown(int code) {
    return (code >= 7 && code <= 13) || (code >= 28 && code <= 31) ? 32 : code;
  }
  void ExpectPalette(int start) {
    for (int column = 1; column <= 63; ++column) {
      EXPECT_EQ(At(p, 22, column).ch, Shown(start + column - 1)) << "row 22 column " << column;
    }
    for (int column = 1; column <= 64; ++column) {
      EXPECT_EQ(At(p, 23, column).ch, Shown(start + 62 + column)) << "row 23 column " << column;
    }
    ExpectColor(22, 1, 63, 14);
    ExpectColor(23, 1, 64, 14);
  }

  testing::ScriptedHost host;
  Program p{host.ports()};
};

TEST_F(BottomBar, LayoutOfTheHighHalf) {
  DrawBottomBar(p);
  ExpectPalette(128);
  EXPECT_EQ(TextAt(p, 22, 64, 80), "  <\xC4 Choose Charx");
  EXPECT_EQ(TextAt(p, 23, 65, 80), "xF1help F2asciix");
  EXPECT_EQ(TextAt(p, 24, 1, 80),
            "MOUSE: L=draw R=erase" + std::string(27, ' ') + "F5file F9refresh F10cls ESC=exit");
  ExpectColor(22, 64, 79, 9);
  ExpectColor(23, 66, 79, 9);
  ExpectColor(24, 1, 80, 9);
  for (auto [row, column] : {std::pair{22, 80}, {23, 65}, {23, 80}})
    EXPECT_EQ(At(p, row, column).attr, 2);

  EXPECT_EQ(p.console.cursorRowRaw(), 24);
  EXPECT_EQ(p.console.cursorColumnRaw(), 30);
  EXPECT_EQ(p.currentColor, 15);  // 0 becomes 15
  EXPECT_EQ(p.console.foreground(), 15);
  EXPECT_EQ(TextAt(p, 21, 1, 80), std::string(80, 'x'));  // nothing scrolled
}

TEST_F(BottomBar, BannerOnTheFirstDrawOnly) {
  DrawBottomBar(p);
  const std::string banner = TextAt(p, 13, 1, 80);
  const auto first = banner.find_first_not_of('x'), last = banner.find_last_not_of('x');
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(banner.find("CelBox"), std::string::npos);
  EXPECT_NE(banner.find("F1"), std::string::npos);
  EXPECT_LE(std::abs(static_cast<int>(first) - static_cast<int>(79 - last)), 1) << banner;
  EXPECT_EQ(At(p, 13, static_cast<int>(first) + 1).attr, 15);
  EXPECT_TRUE(p.bannerShown);

  p.console.SetCursor(13, 1);
  p.console.WriteText(std::string(80, 'x'));
  DrawBottomBar(p);
  EXPECT_EQ(TextAt(p, 13, 1, 80), std::string(80, 'x'));
}

TEST_F(BottomBar, F2SwitchesToTheLowHalfAndBack) {
  ToggleHalf(p);
  EXPECT_TRUE(p.lowHalfPalette);
  ExpectPalette(1);
  ToggleHalf(p);
  EXPECT_FALSE(p.lowHalfPalette);
  ExpectPalette(128);
}

TEST_F(BottomBar, ACurrentColorOtherThanZeroStaysInForce) {
  p.currentColor = 4;
  DrawBottomBar(p);
  EXPECT_EQ(p.currentColor, 4);
  EXPECT_EQ(p.console.foreground(), 4);
}

TEST_F(BottomBar, F9RewritesTheDrawingInWhiteAndRedrawsTheBar) {
  DrawBottomBar(p);
  p.console.SetColors(20, 0);
  p.console.SetCursor(3, 7);
  p.console.WriteText(std::string(1, '\0'));  // code 0 reads back as a blank
  p.console.SetColor(4);
  p.console.SetCursor(22, 5);
  p.console.WriteText("A");  // a palette cell repainted by a pick
  p.toolRunning = true;
  p.leftDown = true;
  RefreshDrawing(p);
  for (int row = 1; row <= 21; ++row) ExpectColor(row, 1, 80, 15);
  EXPECT_EQ(At(p, 3, 7).ch, 32);
  EXPECT_EQ(At(p, 3, 8).ch, 'x');
  ExpectPalette(128);
  EXPECT_TRUE(p.toolRunning);
  EXPECT_TRUE(p.leftDown);
}

TEST_F(BottomBar, F10LeavesOnlyTheBar) {
  DrawBottomBar(p);
  p.console.SetColor(15);
  ClearDrawing(p);
  for (int row = 1; row <= 21; ++row) EXPECT_EQ(TextAt(p, row, 1, 80), std::string(80, ' ')) << row;
  ExpectPalette(128);
  EXPECT_EQ(TextAt(p, 22, 80, 80), " ");
}

// The three keys reach their handlers from the drawing loop. A pick of the palette's first cell
// (which writes it back in the drawing colour), a cell painted with it, then F9 or F10: both draw
// the bar again; F9 keeps the drawing and its banner, F10 clears both.
TEST(BottomBarKeys, F9AndF10InTheDrawingLoop) {
  const struct {
    int fkey;
    uint8_t painted;
    bool bannerKept;
  } cases[] = {{9, 128, true}, {10, ' ', false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fkey);
    testing::ScriptedHost host;
    Program p(host.ports());
    host.after(0.1).move(1, 22).after(0.1).click(1, 22);
    host.after(0.1).move(10, 5).after(0.1).click(10, 5);
    host.after(0.1).fkey(c.fkey).after(0.1).move(10, 5);
    ASSERT_FALSE(testing::RunScript(p).exited);
    EXPECT_EQ(At(p, 5, 10).ch, c.painted);
    EXPECT_EQ(At(p, 22, 1), (Cell{128, 14})) << "the pick's write-back is repainted";
    EXPECT_EQ(TextAt(p, 13).find("CelBox") != std::string::npos, c.bannerKept);
  }
}

TEST(BottomBarKeys, F2InTheDrawingLoopOffersTheLowHalf) {
  testing::ScriptedHost host;
  Program p(host.ports());
  host.after(0.1).fkey(2).after(0.1).move(5, 22).after(0.1).click(5, 22).after(0.1).move(10, 5);
  ASSERT_FALSE(testing::RunScript(p).exited);
  EXPECT_TRUE(p.lowHalfPalette);
  EXPECT_EQ(p.currentChar, std::string(1, '\5'));
}

}  // namespace
}  // namespace celbox
