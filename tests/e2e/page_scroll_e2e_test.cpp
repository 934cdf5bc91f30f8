// A drawing taller than the screen in a real terminal: the wheel (as the terminal reports it)
// and PgDn move the page, the status line's end says where it stands, and the screen the
// terminal shows after the scrolls is the drawing's rows there.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/pty_terminal.h"
#include "support/scratch_directory.h"

namespace celbox::testing {
namespace {

TEST(PageScrollE2e, TheWheelAndPgDnMoveThePageOverATallDrawing) {
  ScratchDirectory scratch{"scroll"};
  {
    std::ofstream out(scratch.path() + "/TALL.CBX", std::ios::binary);
    for (int row = 1; row <= 404; ++row) out << "row " << row << "\r\n";
  }
  PtyOptions options;
  options.workingDirectory = scratch.path();
  options.arguments = {"TALL.CBX"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 55, "rows 1-21 of 404")) << t.screenText();
  t.move(40, 10);
  t.send("\x1b[<65;40;10M");  // the wheel, one step down
  ASSERT_TRUE(t.waitForText(24, 55, "rows 4-24 of 404")) << t.screenText();
  for (int step = 0; step < 3; ++step) t.send("\x1b[<65;40;10M");
  ASSERT_TRUE(t.waitForText(24, 55, "rows 13-33 of 404")) << t.screenText();
  t.send("\x1b[6~");  // PgDn
  ASSERT_TRUE(t.waitForText(24, 55, "rows 34-54 of 404")) << t.screenText();
  t.send("\x1b[<64;40;10M");  // and up
  ASSERT_TRUE(t.waitForText(24, 55, "rows 31-51 of 404")) << t.screenText();
  for (int row = 1; row <= 21; ++row) {
    EXPECT_EQ(t.rowText(row).substr(0, 7), "row " + std::to_string(30 + row) +
                                                std::string(3 - std::to_string(30 + row).size(), ' '))
        << t.screenText();
  }
  EXPECT_NE(t.output().find("\x1b[1;21r"), std::string::npos) << "the terminal scrolled them";
}

}  // namespace
}  // namespace celbox::testing
