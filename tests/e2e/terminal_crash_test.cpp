// The terminal class itself in a pseudo-terminal, for a crash no outside signal can cause.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/terminal.h"

namespace celbox {
namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CELBOX_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CELBOX_UNDER_ASAN 1
#endif

// Deep enough to run out of any stack (the limit lies beyond what a stack can hold); the frame's
// array keeps it from becoming a loop.
int Overflow(int depth, int limit) {
  volatile char frame[512];
  frame[depth % sizeof frame] = static_cast<char>(depth);
  if (depth >= limit) return frame[0];
  return Overflow(depth + 1, limit) + frame[0];
}

// A crash of the program itself: the terminal is still given back before the process ends by
// the signal. A stack overflow's handler runs on a stack of its own; an abort() raises SIGABRT
// from inside, which is a crash, not an end from outside.
TEST(TerminalCrash, ACrashOfItsOwnStillRestoresTheTerminal) {
  struct Case {
    const char* what;
    int sig;
    int (*crash)();
  };
  const Case cases[] = {
      {"stack overflow", SIGSEGV, [] { return Overflow(0, 1 << 30); }},
      {"abort", SIGABRT, []() -> int { std::abort(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
#ifdef CELBOX_UNDER_ASAN
    if (c.sig == SIGSEGV) continue;  // the address sanitizer takes stack overflows for itself
#endif
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      std::string error;
      std::unique_ptr<Terminal> terminal = Terminal::Open(error);
      if (!terminal) _exit(90);
      _exit(c.crash());
    }
    close(slave);
    std::string output;
    char buffer[4096];
    for (;;) {
      pollfd ready{master, POLLIN, 0};
      if (poll(&ready, 1, 5000) <= 0) break;
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO once the child and its copy of the pty are gone
      output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(master);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    std::size_t takeOver = output.find("\x1b[?1049h");
    ASSERT_NE(takeOver, std::string::npos);
    EXPECT_NE(output.find("\x1b[?1049l", takeOver), std::string::npos) << "not given back";
  }
}

}  // namespace
}  // namespace celbox
