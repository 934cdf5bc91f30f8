// celbox --cat: a drawing file as text on standard output, in colour where it goes to a terminal.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/pty_terminal.h"

namespace celbox {
namespace {

class CatE2E : public ::testing::Test {
 protected:
  CatE2E() {
    std::ofstream(dir_ + "PIC.CBX", std::ios::binary) << "A\x01\xc9  \r\n\r\n B\r\n\x1a\x1a";
    std::ofstream(dir_ + "art.ans", std::ios::binary) << "\x1b[1;31mR\x1b[0;44m \x1b[5;32mg  \r\n";
  }

  struct Run {
    int status;
    std::string out, err;
  };
  // The program with `arguments` (shell words) in the test's directory, output into a pipe.
  Run Cat(const std::string& arguments, const std::string& redirect = "") {
    std::string errPath = dir_ + "celbox_cat.err";
    std::string command = "cd '" + dir_ + "' && '" CELBOX_BINARY "' " + arguments + " 2>'" +
                          errPath + "' " + redirect;
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::stringstream err;
    err << std::ifstream(errPath).rdbuf();
    run.err = err.str();
    return run;
  }
  static std::string BlankLines(int count) { return std::string(count, '\n'); }

  ~CatE2E() override { std::filesystem::remove_all(dir_); }

  // A directory of the test's own: tests run in parallel.
  static std::string MakeDirectory() {
    std::string pattern = ::testing::TempDir() + "celbox-cat-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern + "/" : ::testing::TempDir();
  }
  std::string dir_ = MakeDirectory();
};

TEST_F(CatE2E, WritesTheDrawingAsText) {
  const std::string plain = "A\u263a\u2554\n\n B\n" + BlankLines(18);
  const std::string artPlain = "R g\n" + BlankLines(20);
  const std::string artColour =
      "\x1b[0;91;40mR\x1b[0;37;44m \x1b[0;5;32;44mg  \n" + BlankLines(20) + "\x1b[0m";
  struct Case {
    std::string arguments;
    std::string out;
  };
  const Case cases[] = {
      {"--cat PIC.CBX", plain},
      {"--cat pic.cbx --color=always", plain},  // a plain file has no colours to show
      {"--cat art.ans", artPlain},              // into a pipe: no colours
      {"--color=never --cat ART.ANS", artPlain},
      {"--cat art.ans --color=always", artColour},
      {"--cat ./art.ans --color", artColour},
  };
  for (const Case& c : cases) {
    Run run = Cat(c.arguments);
    EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.arguments;
    EXPECT_EQ(run.err, "") << c.arguments;
  }
}

TEST_F(CatE2E, ErrorsGoToStandardErrorWithAFailingStatus) {
  struct Case {
    std::string arguments;
    std::string redirect;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"--cat NOPE.CBX", "", 1, "celbox: NOPE.CBX: File not found\n"},
      {"--cat .", "", 1, "celbox: .: Path/File access error\n"},
      {"--cat 'a+b'", "", 1, "celbox: a+b: Bad file name\n"},
      {"--cat PIC.CBX", ">/dev/full", 1, "celbox: standard output: No space left on device\n"},
      {"--cat PIC.CBX --color=sometimes", "", 2, ""},
  };
  for (const Case& c : cases) {
    Run run = Cat(c.arguments, c.redirect);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    if (c.err.empty()) {
      EXPECT_NE(run.err, "") << c.arguments;
    } else {
      EXPECT_EQ(run.err, c.err) << c.arguments;
    }
  }
}

TEST_F(CatE2E, ATerminalGetsTheColours) {
  testing::PtyOptions options;
  options.arguments = {"--cat", "art.ans"};
  options.workingDirectory = dir_;
  testing::PtyTerminal t(options);
  ASSERT_TRUE(t.started());
  EXPECT_EQ(t.waitExit(), 0);
  t.settle();
  ASSERT_TRUE(t.waitForText(1, 1, "R g")) << t.screenText();
  EXPECT_EQ(t.foreground(1, 1), 12);
  EXPECT_EQ(t.background(1, 2), 1);
  EXPECT_EQ(t.foreground(1, 3), 2);
  EXPECT_TRUE(t.blink(1, 3));
}

}  // namespace
}  // namespace celbox
