// celbox --window where no window can be opened.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
        !e.starts_with("SDL_VIDEODRIVER=") && !e.starts_with("XDG_RUNTIME_DIR=")) {
      env.emplace_back(e);
    }
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  args.insert(args.begin(), CELBOX_BINARY);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int errors[2];
  if (pipe(errors) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(errors[1], STDERR_FILENO);
    close(errors[0]);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(errors[1]);
  Outcome outcome;
  char buffer[512];
  ssize_t n;
  while ((n = read(errors[0], buffer, sizeof buffer)) > 0) outcome.error.append(buffer, n);
  close(errors[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

TEST(NoDisplay, TheWindowSaysSoOnStandardErrorAndExitsWithStatus1) {
  Outcome outcome = RunWithoutDisplay({"--window", "PIC"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error,
            "celbox: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is "
            "set)\n");
}

// A display named but not there: the program's own message alone, with no complaint of a
// library before it (libwayland's about XDG_RUNTIME_DIR, where that is unset).
TEST(NoDisplay, ADisplayThatDoesNotAnswerGetsTheProgramsMessageAlone) {
  const std::vector<std::string> cases[] = {
      {"DISPLAY=:4917"},
      {"WAYLAND_DISPLAY=celbox-none"},
      {"DISPLAY=:4917", "WAYLAND_DISPLAY=celbox-none"},
  };
  for (const std::vector<std::string>& display : cases) {
    Outcome outcome = RunWithoutDisplay({"--window"}, display);
    EXPECT_EQ(outcome.status, 1) << display[0];
    EXPECT_EQ(outcome.error,
              "celbox: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY name none "
              "that answers)\n")
        << display[0];
  }
}

}  // namespace
