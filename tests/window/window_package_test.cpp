// celbox --window as installed: the window program is looked for relative to celbox itself, and
// where its package is not installed the user is told which one to install.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string output;  // standard output and standard error, as they came
};

Outcome RunProgram(const fs::path& program, const std::vector<std::string>& args) {
  celbox::testing::RunOptions options;
  options.oneStream = true;
  celbox::testing::ProgramRun run = celbox::testing::RunProgram(program.string(), args, options);
  return {run.status, run.out};
}

// An installed tree of its own: PREFIX/bin/celbox, a copy of the built program, and in some cases
// a stand-in for PREFIX/libexec/celbox/celbox-window.
class WindowPackage : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path().empty());
    fs::create_directories(prefix_ / "bin");
    fs::copy_file(CELBOX_BINARY, celbox());
  }

  fs::path celbox() const { return prefix_ / "bin" / "celbox"; }

  void InstallWindowProgram(const std::string& text, fs::perms perms) {
    fs::path program = prefix_ / "libexec" / "celbox" / "celbox-window";
    fs::create_directories(program.parent_path());
    std::ofstream(program) << text;
    fs::permissions(program, perms);
  }

  celbox::testing::ScratchDirectory scratch_{"prefix"};
  const fs::path prefix_ = scratch_.path();
};

// Both the window and the pictures need the window program.
TEST_F(WindowPackage, WithoutTheWindowProgramTheMessageNamesThePackage) {
  for (std::string option : {"--window", "--png"}) {
    Outcome o = RunProgram(celbox(), {option, "PIC"});
    EXPECT_EQ(o.status, 1) << option;
    EXPECT_EQ(o.output, "celbox: " + option +
                            " needs the celbox-window package, which is not installed: apt "
                            "install celbox-window\n");
  }
}

TEST_F(WindowPackage, TheInstalledWindowProgramIsStartedWithTheSameArguments) {
  InstallWindowProgram("#!/bin/sh\necho \"window: $0 $*\"\nexit 7\n",
                       fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  Outcome o = RunProgram(celbox(), {"--window", "PIC"});
  EXPECT_EQ(o.status, 7);
  EXPECT_EQ(o.output, "window: " + (prefix_ / "libexec/celbox/celbox-window").string() +
                          " --window PIC\n");
}

// A window program that is there but cannot be run is not a missing package.
TEST_F(WindowPackage, AWindowProgramThatCannotRunIsNamedWithTheReason) {
  InstallWindowProgram("#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  if (access((prefix_ / "libexec/celbox/celbox-window").c_str(), X_OK) == 0) {
    GTEST_SKIP() << "running as a user whom no file permission stops";
  }
  Outcome o = RunProgram(celbox(), {"--window"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.output, "celbox: cannot start the window program " +
                          (prefix_ / "libexec/celbox/celbox-window").string() +
                          ": Permission denied\n");
}

}  // namespace
