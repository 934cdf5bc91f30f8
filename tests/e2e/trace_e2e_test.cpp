// CELBOX_TRACE in a real pseudo-terminal: the trace file gets the bytes the terminal sent, the
// events they were read as, the replies to the start-up queries and the modes set and restored;
// a trace that cannot be written is refused before the terminal is touched.
#include <gtest/gtest.h>
#include <signal.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "support/file_bytes.h"
#include "support/pty_terminal.h"

namespace celbox::testing {
namespace {

std::string Read(const std::string& path) {
  return FileBytes(path);
}

TEST(TraceE2e, TheTraceHasTheBytesTheEventsTheRepliesAndTheModes) {
  ScratchDirectory dir;
  const std::string path = dir.path() + "/trace.txt";
  PtyOptions options;
  options.workingDirectory = dir.path();
  options.environment = {"CELBOX_TRACE=" + path};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  auto traced = [&](std::string_view line) {
    return t.waitFor([&] { return Read(path).find(line) != std::string::npos; });
  };
  t.move(10, 5);
  // Read before the click is sent, or both would come in one read.
  ASSERT_TRUE(traced("decoded mouse motion button=-1 column=10 row=5")) << Read(path);
  t.send("\x1b[<0;10;5M\x1b[<0;10;5m");  // a click in one read
  t.fkey(9);
  ASSERT_TRUE(traced("decoded key scan=43")) << Read(path);
  t.signal(SIGTERM);
  ASSERT_TRUE(t.waitExit(5).has_value());

  const std::string trace = Read(path);
  for (const char* line : {
           "start TERM=xterm-256color",
           "modes set \"\\e[?1049h",
           "reply \"\\e[?",                     // the queries' answers,
           "\\e[?1;2c\"",                       // the device attributes last
           "input \"\\e[<0;10;5M\\e[<0;10;5m",  // the bytes as they came
           "decoded mouse press button=0 column=10 row=5",
           "decoded mouse release button=0 column=10 row=5",
           "\\e[20~\"",  // F9
           "decoded key scan=43 mods=00 char=0",
           "modes restored \"",
       }) {
    EXPECT_NE(trace.find(line), std::string::npos) << line << "\n" << trace;
  }
  // Each line starts with its time: seconds and milliseconds since the trace began.
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::size_t dot = line.find('.');
    ASSERT_NE(dot, std::string::npos) << line;
    EXPECT_EQ(line.find_first_not_of("0123456789", dot + 1), dot + 4) << line;
  }
}

TEST(TraceE2e, ATraceThatCannotBeWrittenIsRefusedAtOnce) {
  PtyOptions options;
  options.environment = {"CELBOX_TRACE=/nonexistent/dir/trace.txt"};
  PtyTerminal t(options);
  EXPECT_EQ(t.waitExit(5), 1);
  EXPECT_NE(t.output().find("cannot write the trace (CELBOX_TRACE) to /nonexistent/dir/trace.txt"),
            std::string::npos)
      << t.output();
  EXPECT_EQ(t.output().find("\x1b[?1049h"), std::string::npos) << "the terminal was taken";
}

// A file that may not take the trace (here: others may read it) is refused before the terminal
// is touched, and keeps its bytes and its mode.
TEST(TraceE2e, AFileOthersMayReadIsRefusedAndKept) {
  ScratchDirectory dir;
  const std::string path = dir.path() + "/trace.txt";
  std::ofstream(path) << "kept";
  std::filesystem::permissions(path, static_cast<std::filesystem::perms>(0644));
  PtyOptions options;
  options.environment = {"CELBOX_TRACE=" + path};
  PtyTerminal t(options);
  EXPECT_EQ(t.waitExit(5), 1);
  EXPECT_NE(t.output().find("cannot write the trace (CELBOX_TRACE) to " + path +
                            ": it is there and others may read or write it"),
            std::string::npos)
      << t.output();
  EXPECT_EQ(t.output().find("\x1b[?1049h"), std::string::npos) << "the terminal was taken";
  EXPECT_EQ(Read(path), "kept");
  EXPECT_EQ(std::filesystem::status(path).permissions(), static_cast<std::filesystem::perms>(0644));
}

// A start that fails its own checks (no terminal) leaves the trace's path as it was: an earlier
// trace keeps its lines, and no new file is made.
TEST(TraceE2e, AStartThatFailsLeavesTheTracePathAlone) {
  ScratchDirectory dir;
  std::ofstream(dir.path() + "/old.txt") << "earlier lines";
  std::filesystem::permissions(dir.path() + "/old.txt", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
  for (const char* name : {"old.txt", "new.txt"}) {
    SCOPED_TRACE(name);
    std::string command = "cd '" + dir.path() + "' && CELBOX_TRACE=" + name + " '" +
                          CELBOX_BINARY + "' </dev/null >/dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
  }
  EXPECT_EQ(Read(dir.path() + "/old.txt"), "earlier lines");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/new.txt"));
}

}  // namespace
}  // namespace celbox::testing
