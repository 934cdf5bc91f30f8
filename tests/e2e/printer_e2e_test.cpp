// The printer as a command in the real program: a command that has read its page lets the
// program go on at once, and one that never reads cannot keep it from ending.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/file_bytes.h"
#include "support/pty_terminal.h"

namespace celbox::testing {
namespace {

std::string Read(const std::string& path) {
  return FileBytes(path);
}

pid_t PidIn(const std::string& path) {
  for (int i = 0; i < 300; ++i) {
    std::ifstream in(path);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    ::poll(nullptr, 0, 10);
  }
  return -1;
}

// F5, P: the print goes out.
void Print(PtyTerminal& t) {
  t.fkey(5);
  ASSERT_TRUE(t.waitForText(24, 23, "Save, Retrieve or Print? ")) << t.screenText();
  t.text("p");
}

TEST(PrinterE2e, ACommandThatReadItsPageDoesNotHoldTheProgram) {
  ScratchDirectory dir;
  PtyOptions options;
  options.workingDirectory = dir.path();
  // Still at work long after it has read everything.
  options.environment = {"CELBOX_LPT1=|cat > printed; echo $$ > command.pid; exec sleep 20"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  Print(t);
  ASSERT_TRUE(t.waitForText(24, 49, "F5file")) << t.screenText();  // the bar is back
  t.move(30, 10);
  EXPECT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  30  10 ", 3)) << t.screenText();
  pid_t command = PidIn(dir.path() + "/command.pid");
  ASSERT_GT(command, 0);
  EXPECT_EQ(kill(command, 0), 0) << "the command goes on by itself";
  kill(command, SIGKILL);
  EXPECT_NE(Read(dir.path() + "/printed").find("CelBox"), std::string::npos);  // the banner
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
}

// Stuck in a print to a command that never reads, the program still ends at once when asked,
// keeps the drawing, and ends the command's whole process group.
TEST(PrinterE2e, AStuckPrintGivesWayToAnEndFromOutside) {
  ScratchDirectory dir;
  PtyOptions options;
  options.workingDirectory = dir.path();
  options.environment = {"CELBOX_LPT1=|sleep 30 & echo $! > helper.pid; exec sleep 30"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  t.move(1, 22);
  t.click(1, 22);
  ASSERT_TRUE(t.waitFor([&] { return t.rowText(24).find("\"\xC3\x87\"") != std::string::npos; }))
      << t.screenText();
  t.move(3, 2);
  t.click(3, 2);
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(2, 3) == U'\u00C7'; })) << t.screenText();
  Print(t);
  pid_t helper = PidIn(dir.path() + "/helper.pid");
  ASSERT_GT(helper, 0);
  t.signal(SIGTERM);
  // Well before the printer's own deadline of ten seconds, yet loose enough for a busy machine.
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
  EXPECT_TRUE(Read(dir.path() + "/RESCUE.CBX").starts_with("\r\n  \x80\r\n"));
  bool ended = false;
  for (int i = 0; i < 300 && !ended; ++i) {
    std::ifstream stat("/proc/" + std::to_string(helper) + "/stat");
    std::string line;
    ended = !std::getline(stat, line) || line.find(") Z ") != std::string::npos;
    if (!ended) ::poll(nullptr, 0, 10);
  }
  EXPECT_TRUE(ended) << "the command's group lives on";
}

}  // namespace
}  // namespace celbox::testing
