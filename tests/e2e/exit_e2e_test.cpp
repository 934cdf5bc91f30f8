// A whole session in a real pseudo-terminal: paint, refresh, the exit prompt answered "n" and
// then "y", the farewell screen, and the terminal handed back as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_terminal.h"

namespace celbox {
namespace {

using testing::PtyTerminal;

constexpr const char* kPrompt = "Okay to Exit?";

TEST(ExitE2E, PaintRefreshNoThenYesEndsWithStatusZero) {
  PtyTerminal t;
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE: L=draw R=erase")) << t.screenText();
  EXPECT_TRUE(t.waitFor([&] { return t.rowText(13).find("CelBox") != std::string::npos; }))
      << t.screenText();

  // Pick code 128 from the palette and paint it at row 5, column 10.
  t.move(1, 22);
  t.pump(50);
  t.click(1, 22);
  t.pump(50);
  t.move(10, 5);
  t.pump(50);
  t.click(10, 5);
  t.move(30, 10);  // the pointer leaves, so the cells show their own colours
  ASSERT_TRUE(t.waitForText(5, 10, "\u00C7")) << t.screenText();
  ASSERT_TRUE(t.waitFor([&] { return t.foreground(22, 1) == 15; }));  // the pick's write-back

  t.fkey(9);
  ASSERT_TRUE(t.waitFor([&] { return t.foreground(22, 1) == 14; })) << "F9 redraws the bar";
  EXPECT_EQ(t.foreground(5, 10), 15);

  t.esc();
  ASSERT_TRUE(t.waitForText(24, 29, kPrompt)) << t.screenText();
  t.text("n");
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  EXPECT_EQ(t.codepoint(5, 10), U'\u00C7');  // "n" keeps the drawing

  t.esc();
  ASSERT_TRUE(t.waitForText(24, 29, kPrompt)) << t.screenText();
  t.text("y");
  ASSERT_TRUE(t.waitForText(13, 16, "Thank you for drawing with CelBox.")) << t.screenText();
  EXPECT_EQ(t.foreground(13, 16), 9);
  EXPECT_FALSE(t.exited());

  std::optional<int> status = t.waitExit(8);
  ASSERT_TRUE(status.has_value()) << "still running after the farewell";
  EXPECT_EQ(*status, 0);

  // Handed back: each mode the program switched on is switched off after its last switching on.
  const std::string& out = t.output();
  for (const char* mode : {"\x1b[?1049", "\x1b[?1000", "\x1b[?1003", "\x1b[?1006"}) {
    const std::size_t on = out.rfind(std::string(mode) + "h");
    ASSERT_NE(on, std::string::npos) << mode + 1;
    EXPECT_NE(out.find(std::string(mode) + "l", on), std::string::npos) << mode + 1;
  }
  EXPECT_TRUE(t.cursorVisible());
}

}  // namespace
}  // namespace celbox
