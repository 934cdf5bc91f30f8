// Half-block painting in a terminal: pixel reports asked for only while it runs, the half of a
// cell told by the pixel, and the rule for a terminal that has no pixel reports.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_terminal.h"

namespace celbox {
namespace {

using testing::PtyOptions;
using testing::PtyTerminal;

constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr std::string_view kPixelsOn = "\x1b[?1016h", kPixelsOff = "\x1b[?1016l";

// An SGR report in pixels, 1-based as cells are: the pixel at (x, y) of the window.
std::string PixelReport(int button, int x, int y, bool release = false) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(x) + ";" + std::to_string(y) +
         (release ? "m" : "M");
}

// A click at the pixel `dy` rows into the cell (column, row): upper half for dy < 8.
void ClickPixel(PtyTerminal& t, int column, int row, int dy, int button = 0) {
  const int x = (column - 1) * kCellWidth + 4 + 1, y = (row - 1) * kCellHeight + dy + 1;
  t.send(PixelReport(35, x, y));
  t.settle(50);
  t.send(PixelReport(button, x, y));
  t.settle(50);
  t.send(PixelReport(button, x, y, true));
  t.settle(50);
  t.send(PixelReport(35, 70 * kCellWidth, 18 * kCellHeight));  // the pointer off the cell
  t.settle(50);
}

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(HalfBlocksE2e, PixelReportsPaintTheHalfUnderThePointerAndEndWithTheMode) {
  PtyOptions options;
  options.pixelMouseReply = 2;  // known, reset
  options.cellPixelWidth = kCellWidth;
  options.cellPixelHeight = kCellHeight;
  PtyTerminal t(options);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE: L=draw R=erase")) << t.screenText();
  EXPECT_EQ(t.output().find(kPixelsOn), std::string::npos) << "not before half blocks";

  t.alt('h');
  ASSERT_TRUE(t.waitFor([&] { return t.output().find(kPixelsOn) != std::string::npos; }))
      << "asked for once the terminal said it has them: "
      << (t.output().find("\x1b[?1016$p") != std::string::npos ? "asked" : "not asked");
  ClickPixel(t, 10, 5, 3);  // the upper half: ▀ in white
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, 10) == U'\u2580'; })) << t.screenText();
  EXPECT_EQ(t.foreground(5, 10), 15);
  ClickPixel(t, 10, 5, 12);  // and the lower one: █
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, 10) == U'\u2588'; })) << t.screenText();
  ClickPixel(t, 10, 5, 2, 2);  // the right button clears the upper one: ▄
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, 10) == U'\u2584'; })) << t.screenText();
  ClickPixel(t, 12, 5, 9);  // the lower half of another cell
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, 12) == U'\u2584'; })) << t.screenText();

  t.alt('h');  // off again: the reports go back to cells, the button paints characters
  ASSERT_TRUE(t.waitFor([&] { return Count(t.output(), kPixelsOff) >= 1; }));
  t.move(20, 8);
  t.settle();
  t.click(20, 8);
  t.settle();
  EXPECT_EQ(t.codepoint(8, 20), U' ') << "nothing chosen: the paint writes nothing";
  EXPECT_EQ(t.codepoint(5, 12), U'\u2584');

  t.alt('h');
  ASSERT_TRUE(t.waitFor([&] { return Count(t.output(), kPixelsOn) >= 2; }));
  t.esc();
  ASSERT_TRUE(t.waitForText(24, 23, "      Okay to Exit?      "));
  t.text("y");
  EXPECT_EQ(t.waitExit(10), 0);
  const std::string& out = t.output();
  EXPECT_GT(out.rfind(kPixelsOff), out.rfind(kPixelsOn)) << "off at the end";
}

// A terminal that does not say it has pixel reports is never asked for them: the button paints
// the upper half, and with Alt held (SGR button code + 8) the lower one.
TEST(HalfBlocksE2e, WithoutPixelReportsAltChoosesTheLowerHalf) {
  PtyTerminal t;
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE: L=draw R=erase")) << t.screenText();
  t.alt('h');
  t.settle();
  t.move(30, 6);
  t.settle();
  t.click(30, 6);
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(6, 30) == U'\u2580'; })) << t.screenText();
  t.send("\x1b[<8;31;6M");
  t.settle(50);
  t.send("\x1b[<8;31;6m");
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(6, 31) == U'\u2584'; })) << t.screenText();
  EXPECT_EQ(t.output().find(kPixelsOn), std::string::npos);
}

}  // namespace
}  // namespace celbox
