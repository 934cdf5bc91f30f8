#include "files/dos_shell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/failure.h"
#include "control/startup.h"
#include "linux/shell.h"
#include "program/program.h"
#include "screen/bottom_bar.h"
#include "support/page_text.h"
#include "support/scratch_directory.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

const std::string kPrompt = "PROMPT=EXIT=CelBox$_$p$g";

// Rows of frames as the tests compare them: trailing blanks cut.
std::string FrameRow(const Frame& frame, int row) {
  return testing::FrameRow(frame, row, true);
}

class DosShellTest : public ::testing::Test {
 protected:
  DosShellTest() { SetUpDrawing(p); }

  // Must stay declared before p, which is built from its ports and has to be destroyed first.
  testing::ScriptedHost host;
  Program p{host.ports()};
};

TEST_F(DosShellTest, ShellPageNoticesAndTheWayBack) {
  p.environment = {"COMSPEC=/bin/ksh", "PATH=/usr/bin"};
  p.console.SetColors(12, 0);
  p.console.SetCursor(3, 3);
  p.console.WriteText("drawing");
  DosShell(p);
  DosShell(p);
  ASSERT_EQ(host.shellRuns().size(), 2u);
  const Frame& first = host.shellRuns()[0].page;
  EXPECT_EQ(FrameRow(first, 1), "NOTE: Do not enter CELBOX to return to program.");
  EXPECT_EQ(FrameRow(first, 2), "Enter EXIT to return to CelBox");
  // The shell page is kept between runs, so the second notice continues on rows 3 and 4 below the
  // first.
  const Frame& second = host.shellRuns()[1].page;
  EXPECT_EQ(FrameRow(second, 3), "NOTE: Do not enter CELBOX to return to program.");
  EXPECT_EQ(FrameRow(second, 4), "Enter EXIT to return to CelBox");
  EXPECT_EQ(host.shellRuns()[0].interpreter, "/bin/ksh");

  EXPECT_EQ(p.console.visiblePage(), kDrawingPage);
  EXPECT_EQ(p.console.activePage(), kDrawingPage);
  // The current colour comes back as 15, not the 12 set above, while the cell drawn earlier keeps
  // its 12.
  EXPECT_EQ(p.console.foreground(), 15);
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 3, 3).ch, 'd');
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 3, 3).attr, 12);
}

// The interpreter's screen keeps what it had: each hand-over gives it the two notice lines of
// that F3 and nothing more, also once the shell page is full and scrolls.
TEST_F(DosShellTest, EachHandOverGivesTheNoticeLinesOnce) {
  const std::vector<std::string> notice = {"NOTE: Do not enter CELBOX to return to program.",
                                           "Enter EXIT to return to CelBox", ""};
  // Two rows per run would put the last notice on rows 27 and 28; finding it on row 23 proves that
  // the page scrolled.
  for (int time = 1; time <= 14; ++time) {
    DosShell(p);
    EXPECT_EQ(host.shellRuns().back().written, notice) << time;
  }
  EXPECT_EQ(FrameRow(host.shellRuns().back().page, 23), "Enter EXIT to return to CelBox");
}

TEST_F(DosShellTest, LongPathGoesWholeWithTheReturnPrompt) {
  const std::string path24 = "/usr/bin:/bin:/usr/sbin";  // 23
  const std::string path30 = "/usr/local/bin:/usr/bin:/bin:x";
  const std::string path60 = path30 + ":" + path30.substr(1);
  struct Case {
    std::vector<std::string> env;
    std::vector<std::string> seen;
  };
  // A PATH value of 24 characters leaves PROMPT alone, one of 30 replaces it. The replaced entry
  // moves to the end, behind TERM, and is added where there was none. Without a PATH nothing
  // changes.
  const Case cases[] = {
      {{"PATH=" + path24 + "x", "PROMPT=$p$g"}, {"PATH=" + path24 + "x", "PROMPT=$p$g"}},
      {{"HOME=/root"}, {"HOME=/root"}},
      {{"PATH=" + path30, "PROMPT=$p$g", "TERM=xterm"}, {"PATH=" + path30, "TERM=xterm", kPrompt}},
      {{"PATH=" + path60}, {"PATH=" + path60, kPrompt}},
  };
  for (const Case& c : cases) {
    p.environment = c.env;
    DosShell(p);
    DosShell(p);  // the second run changes nothing more
    EXPECT_EQ(host.shellRuns().back().env, c.seen);
    // The new prompt stays in the program's own environment and is not just passed to the
    // interpreter.
    EXPECT_EQ(p.environment, c.seen);
  }
}

TEST_F(DosShellTest, InterpreterIsComspecElseShellElseBinSh) {
  struct Case {
    std::vector<std::string> env;
    std::string interpreter;
  };
  // COMSPEC wins whatever the order of entries, an empty one counts as absent, and names are
  // case-sensitive, so "shell" is not found.
  const Case cases[] = {
      {{"SHELL=/bin/bash", "COMSPEC=/bin/dash"}, "/bin/dash"},
      {{"SHELL=/bin/bash", "COMSPEC="}, "/bin/bash"},
      {{"shell=/bin/bash"}, "/bin/sh"},
      {{}, "/bin/sh"},
  };
  for (const Case& c : cases) {
    p.environment = c.env;
    DosShell(p);
    EXPECT_EQ(host.shellRuns().back().interpreter, c.interpreter);
  }
}

TEST(EnvironmentTest, ReadAndSetEntries) {
  std::vector<std::string> env = {"PATH=/bin", "Path=other", "A=1", "PATH=second", "EMPTY="};
  // The first of several entries with the same name is the one read.
  EXPECT_EQ(ReadEnvironment(env, "PATH"), "/bin");
  EXPECT_EQ(ReadEnvironment(env, "Path"), "other");
  // A mere prefix of a name does not match. A missing entry and an empty one both read as an empty
  // string.
  EXPECT_EQ(ReadEnvironment(env, "PAT"), "");
  EXPECT_EQ(ReadEnvironment(env, "EMPTY"), "");
  for (std::string bad : {"", "A B", "A=B"}) {
    EXPECT_THROW(ReadEnvironment(env, bad), Failure) << bad;
  }

  SetEnvironment(env, "A=2");
  EXPECT_EQ(env,
            (std::vector<std::string>{"PATH=/bin", "Path=other", "PATH=second", "EMPTY=", "A=2"}));
  SetEnvironment(env, "PATH=new");  // every entry of the name goes, the new one comes last
  EXPECT_EQ(env, (std::vector<std::string>{"Path=other", "EMPTY=", "A=2", "PATH=new"}));
  // An empty value removes the entry, and so does a lone semicolon, as the next call shows.
  SetEnvironment(env, "A ");
  SetEnvironment(env, "EMPTY=;");
  SetEnvironment(env, "B value");  // a blank separates the name as well
  EXPECT_EQ(env, (std::vector<std::string>{"Path=other", "PATH=new", "B=value"}));
  for (std::string bad : {"", "NOSEPARATOR", "=value", " value"}) {
    // Stays 0 if nothing is thrown, so a wrongly accepted entry fails the check below.
    int number = 0;
    try {
      SetEnvironment(env, bad);
    } catch (const Failure& f) {
      number = f.number();
    }
    EXPECT_EQ(number, 5) << bad;
  }
}

TEST(DosShellRunTest, ShellThatCannotStartIsSurvived) {
  testing::ScriptedHost run;
  Program program(run.ports());
  // The failure is thrown from inside the hand-over, after the shell page was shown; the session
  // must still go on to F10 with the drawing page visible.
  run.onShell([](const std::string&, const std::vector<std::string>&) { throw Failure(5, true); });
  run.after(1).fkey(3).after(3).fkey(10);
  EXPECT_FALSE(testing::RunScript(program).exited);
  EXPECT_EQ(run.shellRuns().size(), 1u);
  EXPECT_EQ(program.console.visiblePage(), kDrawingPage);
}

// The real interpreter: a script that records what it was started with.
class ProcessShellTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  std::string script(const std::string& body) {
    std::string path = dir_ + "/comspec";
    std::ofstream(path) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  std::string recorded() {
    std::ifstream in(dir_ + "/seen");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  celbox::testing::ScratchDirectory scratch_{"shell"};
  const std::string dir_ = scratch_.path();
};

// Returns 0 when no Failure was thrown; external is then left untouched, so the caller must preset
// it.
int FailureOf(const std::function<void()>& action, bool* external = nullptr) {
  try {
    action();
  } catch (const Failure& f) {
    if (external) *external = f.external();
    return f.number();
  }
  return 0;
}

TEST_F(ProcessShellTest, SeesTheEnvironmentAndDefaultSignals) {
  // The script finds its directory through $0, since it gets only the variables passed to run;
  // HOME therefore prints as unset.
  std::string comspec = script(
      "seen=\"$(dirname \"$0\")/seen\"\n"
      "{ echo \"args=$#\"; echo \"PATH=$PATH\"; echo \"PROMPT=$PROMPT\"; echo "
      "\"HOME=${HOME-unset}\"; } >\"$seen\"\n"
      "exec grep -E '^Sig(Ign|Blk)' /proc/self/status >>\"$seen\"\n");
  const std::string longPath = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
  // The program ignores interrupts while it waits; the interpreter must not inherit that.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  sigaction(SIGTERM, &ignore, &saved);
  ProcessShell().run(comspec, {"PATH=" + longPath, kPrompt}, CommandShell::kOwnTerminal);
  sigaction(SIGTERM, &saved, nullptr);
  // Ignored and blocked signals survive exec. An inherited ignored SIGTERM, number 15, would set
  // bit 14 and show SigIgn as 0000000000004000.
  EXPECT_EQ(recorded(), "args=0\nPATH=" + longPath +
                            "\nPROMPT=EXIT=CelBox$_$p$g\nHOME=unset\n"
                            "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST_F(ProcessShellTest, FailuresToStartAreExternal) {
  std::string notExecutable = dir_ + "/plain";
  std::ofstream(notExecutable) << "echo\n";
  struct Case {
    std::string interpreter;
    std::vector<std::string> env;
    int failure;
  };
  // Linux limits a single environment string to 128 KiB, so the 300,000 characters make exec
  // itself fail, reported as 7 rather than 5.
  const Case cases[] = {
      {dir_ + "/missing", {}, 5},
      {notExecutable, {}, 5},
      {dir_, {}, 5},
      {script("exit 0\n"), {"BIG=" + std::string(300'000, 'x')}, 7},  // too big to pass on
      {script("exit 3\n"), {}, 0},  // its own exit status is its business
  };
  for (const Case& c : cases) {
    bool external = false;
    EXPECT_EQ(
        FailureOf([&] { ProcessShell().run(c.interpreter, c.env, CommandShell::kOwnTerminal); },
                  &external),
        c.failure)
        << c.interpreter;
    EXPECT_EQ(external, c.failure != 0) << c.interpreter;
  }
}

// A display that draws the shell itself hands it a pseudo-terminal: the interpreter must find it
// as its controlling terminal (/dev/tty) and on its standard channels.
TEST_F(ProcessShellTest, RunsOnAPseudoTerminalAsItsControllingTerminal) {
  // O_NOCTTY keeps the test process from taking the terminal as its own controlling terminal.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string slaveName = ptsname(master);
  int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  std::string comspec = script(
      "seen=\"$(dirname \"$0\")/seen\"\n"
      "tty >\"$seen\"\n"
      "echo on-the-terminal >/dev/tty\n");
  ProcessShell().run(comspec, {}, slave);
  // tty prints the name of the terminal on standard input, so this covers that channel; the write
  // to /dev/tty works only with a controlling terminal.
  EXPECT_EQ(recorded(), slaveName + "\n");
  char output[256] = {};
  // Without this, read would hang when the script had written nothing.
  fcntl(master, F_SETFL, O_NONBLOCK);
  ssize_t n = read(master, output, sizeof output - 1);
  EXPECT_NE(std::string(output, n > 0 ? n : 0).find("on-the-terminal"), std::string::npos);
  close(slave);
  close(master);
}

}  // namespace
}  // namespace celbox
