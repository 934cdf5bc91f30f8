#include "screen/tool_frame.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "support/page_text.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::TextAt;

// A tool that returns ends its mode with its handler's steps; one abandoned by a failure runs
// none of them, so the recovery finds everything as the failure left it.
TEST(ToolFrame, EndsTheModeOnReturnAndLeavesAnAbandonedToolAlone) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "abandoned" : "returned");
    testing::ScriptedHost host;
    Program p{host.ports()};
    p.console.SelectPages(kDrawingPage, kDrawingPage);
    p.leftDown = true;
    const int level = p.mouse.level();
    try {
      ToolFrame frame(p, ToolFrame::Start::Mode, ToolFrame::End::BarModePointer, &p.moveRequested);
      EXPECT_TRUE(p.toolRunning);
      EXPECT_TRUE(p.moveRequested);
      if (fails) throw Failure(53);
    } catch (const Failure&) {
    }
    EXPECT_EQ(p.toolRunning, fails);
    EXPECT_EQ(p.moveRequested, fails);
    EXPECT_EQ(p.leftDown, fails);
    EXPECT_EQ(p.mouse.level(), fails ? level : level + 1);
    EXPECT_EQ(TextAt(p, 24, 1, 21) == "MOUSE: L=draw R=erase", !fails);
  }
}

}  // namespace
}  // namespace celbox
