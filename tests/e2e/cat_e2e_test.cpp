// celbox --cat: a drawing file as text on standard output, in colour where it goes to a terminal.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "art/ansi.h"
#include "support/drawing_grid.h"
#include "support/pty_terminal.h"
#include "support/scratch_directory.h"

namespace celbox {
namespace {

class CatE2E : public ::testing::Test {
 protected:
  CatE2E() {
    std::ofstream(dir_ + "PIC.CBX", std::ios::binary) << "A\x01\xc9  \r\n\r\n B\r\n\x1a\x1a";
    std::ofstream(dir_ + "art.ans", std::ios::binary) << "\x1b[1;31mR\x1b[0;44m \x1b[5;32mg  \r\n";
    std::ofstream(dir_ + "EMPTY.CBX", std::ios::binary) << "  \r\n\r\n \r\n";
    std::ofstream(dir_ + "EMPTY.ANS", std::ios::binary) << "\x1b[5m   \r\n\r\n";
    std::ofstream(dir_ + "NOTE", std::ios::binary) << "bare\r\n";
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

  // A directory of the test's own: tests run in parallel.
  celbox::testing::ScratchDirectory scratch_{"cat"};
  const std::string dir_ = scratch_.path() + "/";
};

TEST_F(CatE2E, WritesTheDrawingAsText) {
  // Trailing blanks and the empty rows after the last that holds anything are left out.
  const std::string plain = "A\u263a\u2554\n\n B\n";
  const std::string artPlain = "R g\n";
  const std::string artColour = "\x1b[0;91;40mR\x1b[0;37;44m \x1b[0;5;32;44mg  \x1b[0m\n";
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
      {"--cat EMPTY.CBX", ""},
      {"--cat EMPTY.ANS --color=always", ""},
      {"--cat --color=always art.ans", artColour},  // options in any order
      {"art.ans --color --cat", artColour},
      {"--cat PIC", plain},  // no extension and no such file: the drawing PIC.CBX
      {"--cat ./pic", plain},
      {"--cat NOTE", "bare\n"},  // the file of that very name comes first
  };
  for (const Case& c : cases) {
    Run run = Cat(c.arguments);
    EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.arguments;
    EXPECT_EQ(run.err, "") << c.arguments;
  }
}

// The name is taken as the editor takes it from its command line: leading blanks skipped, the
// DOS separator beside "/", and the name as given before its case twins.
TEST_F(CatE2E, NamesTheFileTheEditorOpens) {
  std::filesystem::create_directory(dir_ + "sub");
  std::ofstream(dir_ + "sub/inner.cbx", std::ios::binary) << "inner\r\n";
  std::ofstream(dir_ + "Twin.cbx", std::ios::binary) << "mixed\r\n";
  std::ofstream(dir_ + "twin.cbx", std::ios::binary) << "lower\r\n";
  struct Case {
    std::string arguments;
    std::string out;
  };
  const Case cases[] = {
      {"--cat '  note'", "bare\n"},
      {"--cat 'sub\\inner'", "inner\n"},
      {"--cat sub/inner", "inner\n"},
      {"--cat twin.cbx", "lower\n"},
      {"--cat TWIN.CBX", "mixed\n"},
  };
  for (const Case& c : cases) {
    Run run = Cat(c.arguments);
    EXPECT_EQ(run.status, 0) << c.arguments << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.arguments;
  }
  Run blanks = Cat("--cat '   '");
  EXPECT_EQ(blanks.status, 1);
  EXPECT_EQ(blanks.out, "");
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
      {"--cat NOPE", "", 1, "celbox: NOPE: File not found\n"},
      {"--cat .", "", 1, "celbox: .: Path/File access error\n"},
      // A Linux name that no DOS name could be is looked for all the same, under its alias.
      {"--cat 'a+b'", "", 1, "celbox: a+b: File not found\n"},
      // The name is outside text: shown with its control characters made visible.
      {"--cat \"$(printf '\\033]2;x\\007')\"", "", 1, "celbox: ^[]2;x^G: File not found\n"},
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

// An artist's file with SAUCE: credits, comments and the iCE flag.
std::string CreditedIceFile() {
  SauceRecord record;
  record.title = "Harbour";
  record.author = "Ann";
  record.group = "Blocktronics\x1b[2J";  // a control code is shown, never sent
  record.date = "19960704";
  record.tInfo2 = 1;
  record.flags = kSauceIceColours;
  record.tInfoS = "IBM VGA";
  record.comments = {"first line", "second"};
  std::string picture = "\x1b[0;31;5;44mA\r\n";
  record.fileSize = static_cast<uint32_t>(picture.size());
  return picture + "\x1a" + EncodeSauce(record);
}

TEST_F(CatE2E, SaucePrintsTheRecordOneFieldALine) {
  std::ofstream(dir_ + "HARBOUR.ANS", std::ios::binary) << CreditedIceFile();
  Run run = Cat("--sauce HARBOUR.ANS");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Title: Harbour\n"
            "Author: Ann\n"
            "Group: Blocktronics\u2190[2J\n"
            "Date: 19960704\n"
            "FileSize: 15\n"
            "DataType: 1\n"
            "FileType: 1\n"
            "TInfo1: 80\n"
            "TInfo2: 1\n"
            "TInfo3: 0\n"
            "TInfo4: 0\n"
            "TFlags: 1\n"
            "TInfoS: IBM VGA\n"
            "Comment: first line\n"
            "Comment: second\n");
  EXPECT_EQ(run.err, "");

  // No record: nothing said, status 1; a missing file is an error as for --cat.
  for (const char* file : {"art.ans", "PIC.CBX"}) {
    Run none = Cat(std::string("--sauce ") + file);
    EXPECT_EQ(none.status, 1) << file;
    EXPECT_EQ(none.out, "") << file;
    EXPECT_EQ(none.err, "") << file;
  }
  Run missing = Cat("--sauce NOPE.ANS");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "celbox: NOPE.ANS: File not found\n");
}

// An iCE file on a terminal: bit 7 is the bright background, nothing blinks.
TEST_F(CatE2E, AnIceFileShowsBrightBackgrounds) {
  std::ofstream(dir_ + "HARBOUR.ANS", std::ios::binary) << CreditedIceFile();
  EXPECT_EQ(Cat("--cat HARBOUR.ANS --color=always").out, "\x1b[0;31;104mA\x1b[0m\n");
  testing::PtyOptions options;
  options.arguments = {"--cat", "HARBOUR.ANS"};
  options.workingDirectory = dir_;
  testing::PtyTerminal t(options);
  ASSERT_TRUE(t.started());
  EXPECT_EQ(t.waitExit(), 0);
  t.settle();
  ASSERT_TRUE(t.waitForText(1, 1, "A")) << t.screenText();
  EXPECT_EQ(t.foreground(1, 1), 4);
  EXPECT_EQ(t.background(1, 1), 9);
  EXPECT_FALSE(t.blink(1, 1));
}

// A saved ANSI file through cat in a terminal, which wraps a full row only at the next
// character where a viewer wraps at once: every row lands on its own line all the same.
TEST_F(CatE2E, ASavedAnsiFileKeepsItsRowsInATerminal) {
  testing::Grid grid;
  grid.fill(Cell{' ', 0x0F});
  grid[0][0] = Cell{'a', 0x1E};
  for (auto& cell : grid[1]) cell = Cell{'F', 0x2F};  // full, then an empty row
  for (auto& cell : grid[3]) cell = Cell{'G', 0x4E};  // full, then a row that holds something
  grid[4][0] = Cell{'b', 0x0F};
  for (auto& cell : grid[5]) cell = Cell{'H', 0x1F};  // two full rows in a row
  for (auto& cell : grid[6]) cell = Cell{'I', 0x0A};
  grid[7][79] = Cell{'c', 0x0F};  // the last column alone
  for (auto& cell : grid[20]) cell = Cell{'J', 0x0A};
  std::ofstream(dir_ + "SAVED.ANS", std::ios::binary) << EncodeAnsiFile(grid, {2026, 1, 1});

  testing::PtyOptions options;
  options.binary = "/bin/cat";
  options.arguments = {"SAVED.ANS"};
  options.workingDirectory = dir_;
  options.rows = 30;  // room below the picture for the record that cat shows as text
  testing::PtyTerminal t(options);
  ASSERT_TRUE(t.started());
  EXPECT_EQ(t.waitExit(), 0);
  t.settle();
  for (int row = 1; row <= 21; ++row) {
    std::string want;
    for (const Cell& cell : grid[row - 1]) want += static_cast<char>(cell.ch);
    EXPECT_EQ(t.rowText(row), want) << "row " << row << "\n" << t.screenText();
  }
  EXPECT_EQ(t.background(1, 1), 1);
  EXPECT_EQ(t.background(3, 1), 0);
  EXPECT_EQ(t.background(6, 80), 1);
  EXPECT_EQ(t.background(7, 1), 0);
}

}  // namespace
}  // namespace celbox
