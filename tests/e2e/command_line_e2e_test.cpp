// The command line as a user meets it: --help, --version, their short forms and the errors,
// none of which touches the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using Outcome = celbox::testing::ProgramRun;

// Runs the program with `args`, standard input from /dev/null, and collects both streams.
Outcome RunCelBox(const std::vector<std::string>& args) {
  return celbox::testing::RunProgram(CELBOX_BINARY, args);
}

const std::string kTryHelp = "Try 'celbox --help' for more information.\n";

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    Outcome o = RunCelBox({option});
    EXPECT_EQ(o.status, 0) << option;
    EXPECT_EQ(o.out.rfind("Usage: celbox [OPTION]... [FILE]\n", 0), 0u) << o.out;
    EXPECT_NE(o.out.find("man celbox"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Alt-B"), std::string::npos) << o.out;
    EXPECT_EQ(o.err, "") << option;
  }
  for (const char* option : {"--version", "-V"}) {
    Outcome o = RunCelBox({option});
    EXPECT_EQ(o.status, 0) << option;
    EXPECT_EQ(o.out.rfind("celbox " CELBOX_VERSION "\nCopyright (c) 2026 The CelBox authors\n"
                          "License MIT: ",
                          0),
              0u)
        << o.out;
    EXPECT_EQ(o.err, "") << option;
  }
}

// Help asked for is given whatever else the line holds, so long as each option is known.
TEST(CommandLine, HelpComesBeforeOptionsThatDoNotGoTogether) {
  Outcome o = RunCelBox({"--window", "--cat", "a", "b", "--color", "-h"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out.rfind("Usage: celbox", 0), 0u) << o.out;
  EXPECT_EQ(o.err, "");
}

TEST(CommandLine, BadArgumentsAreNamedOnStandardErrorWithStatusTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--bogus"}, "celbox: unknown option '--bogus'\n" + kTryHelp},
      {{"-x", "pic"}, "celbox: unknown option '-x'\n" + kTryHelp},
      {{"pic", "--help=1"}, "celbox: unknown option '--help=1'\n" + kTryHelp},
      {{"--cat"}, "celbox: option '--cat' requires a file name\n" + kTryHelp},
      {{"--cat", "a", "b"},
       "celbox: one drawing at a time, but 2 file names were given\n" + kTryHelp},
      {{"a", "b"}, "celbox: one drawing at a time, but 2 file names were given\n" + kTryHelp},
      {{"a", "--", "-b"},
       "celbox: one drawing at a time, but 2 file names were given\n" + kTryHelp},
      {{"--color=always", "pic"}, "celbox: option '--color' needs '--cat'\n" + kTryHelp},
      {{"--color", "--window"}, "celbox: option '--color' needs '--cat'\n" + kTryHelp},
      {{"--window", "--cat", "pic"},
       "celbox: options '--window' and '--cat' cannot be used together\n" + kTryHelp},
      {{"--cat", "pic", "--window"},
       "celbox: options '--cat' and '--window' cannot be used together\n" + kTryHelp},
      {{"--cat", "--color=", "pic"},
       "celbox: invalid argument '' for '--color'\n" + kTryHelp},
      {{"--window=yes"}, "celbox: unknown option '--window=yes'\n" + kTryHelp},
      // Outside text: its control characters are shown, not sent to the terminal.
      {{"--\x1b]2;x\x07"}, "celbox: unknown option '--^[]2;x^G'\n" + kTryHelp},
      {{"--sauce"}, "celbox: option '--sauce' requires a file name\n" + kTryHelp},
      {{"--sauce", "a", "--cat"},
       "celbox: options '--sauce' and '--cat' cannot be used together\n" + kTryHelp},
      {{"--cat", "pic", "--ice"},
       "celbox: options '--cat' and '--ice' cannot be used together\n" + kTryHelp},
      {{"--ice", "--sauce", "pic"},
       "celbox: options '--sauce' and '--ice' cannot be used together\n" + kTryHelp},
      {{"--version", "extra"},
       "celbox: option '--version' takes no file name, but 1 was given\n" + kTryHelp},
      {{"a", "-V", "--", "b"},
       "celbox: option '--version' takes no file name, but 2 were given\n" + kTryHelp},
  };
  for (const Case& c : cases) {
    Outcome o = RunCelBox(c.args);
    EXPECT_EQ(o.status, 2) << c.args[0];
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.out, "");
  }
}

// Not a terminal: a clear reason and status 1, whatever the file name.
TEST(CommandLine, WithoutATerminalTheProgramSaysSoAndEnds) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--", "-pic"}, {"pic.cbx"}}) {
    Outcome o = RunCelBox(args);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "celbox: standard input and output must be a terminal\n");
  }
}

}  // namespace
