// celbox --window where no window can be opened.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/run_program.h"

extern char** environ;

namespace {

struct Outcome {
  int status = -1;
  std::string error;
};

// Runs the program with the display variables taken out of its environment, and `display`
// (such as "DISPLAY=:1") put in.
Outcome RunWithoutDisplay(std::vector<std::string> args, std::vector<std::string> display = {}) {
  std::vector<std::string> env = std::move(display);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view e = *entry;
    if (!e.starts_with("DISPLAY=") && !e.starts_with("WAYLAND_DISPLAY=") &&
        !e.starts_with("XDG_RUNTIME_DIR=")) {
      env.emplace_back(e);
    }
  }
  celbox::testing::RunOptions options;
  options.environment = std::move(env);
  celbox::testing::ProgramRun run = celbox::testing::RunProgram(CELBOX_BINARY, args, options);
  return {run.status, run.err};
}

// The window is an X client: a Wayland session reaches it through XWayland, which sets DISPLAY.
TEST(NoDisplay, TheWindowSaysSoOnStandardErrorAndExitsWithStatus1) {
  struct Case {
    std::vector<std::string> display;
    const char* error;
  };
  const Case cases[] = {
      {{}, "celbox: cannot open a window: no display (DISPLAY is not set)\n"},
      {{"WAYLAND_DISPLAY=celbox-none"},
       "celbox: cannot open a window: no X display (DISPLAY is not set; on Wayland the window "
       "needs XWayland)\n"},
  };
  for (const Case& c : cases) {
    Outcome outcome = RunWithoutDisplay({"--window", "PIC"}, c.display);
    EXPECT_EQ(outcome.status, 1) << c.error;
    EXPECT_EQ(outcome.error, c.error);
  }
}

// A display named but not there: the program's own message alone, with no complaint of a
// library before it.
TEST(NoDisplay, ADisplayThatDoesNotAnswerGetsTheProgramsMessageAlone) {
  const std::vector<std::string> cases[] = {
      {"DISPLAY=:4917"},
      {"DISPLAY=:4917", "WAYLAND_DISPLAY=celbox-none"},
  };
  for (const std::vector<std::string>& display : cases) {
    Outcome outcome = RunWithoutDisplay({"--window"}, display);
    EXPECT_EQ(outcome.status, 1) << display.back();
    EXPECT_EQ(outcome.error, "celbox: cannot open a window: cannot connect to the display :4917\n")
        << display.back();
  }
}

}  // namespace
