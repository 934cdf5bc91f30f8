// The command interpreter as a child process, on the program's terminal or a pseudo-terminal.
#include "linux/shell.h"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"
#include "linux/child_process.h"
#include "linux/end_request.h"

namespace celbox {

namespace {

// Waits for the interpreter to end. One that stops (it cannot be a job of ours) is continued.
// When the program is asked to end meanwhile, the interpreter is hung up on and not waited for.
void WaitForEnd(pid_t pid) {
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WUNTRACED);
    if (got < 0 && errno == EINTR) {
      if (PendingEndSignal() == 0) continue;
      kill(pid, SIGHUP);
      kill(pid, SIGCONT);
      return;
    }
    if (got > 0 && WIFSTOPPED(status)) {
      kill(pid, SIGCONT);
      continue;
    }
    return;
  }
}

// An interpreter with job control moves the terminal to its own process group and normally
// moves it back at its end; one that was killed leaves it behind, and the program, no longer in
// the foreground, would be stopped when it takes the terminal back.
void ReclaimTerminal() {
  if (!isatty(STDIN_FILENO) || tcgetpgrp(STDIN_FILENO) == getpgrp()) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction saved {};
  sigaction(SIGTTOU, &ignore, &saved);
  tcsetpgrp(STDIN_FILENO, getpgrp());
  sigaction(SIGTTOU, &saved, nullptr);
}

}  // namespace

Failure ShellStartFailure(int error) {
  bool memory = error == ENOMEM || error == E2BIG || error == EAGAIN;
  return Failure(memory ? failures::kOutOfMemory : failures::kIllegalFunctionCall, true);
}

void ProcessShell::run(const std::string& interpreter, const std::vector<std::string>& env,
                       int terminal) {
  // Ctrl-C and Ctrl-\ typed in the interpreter are meant for it, not for the program waiting.
  SignalsIgnored interrupts({SIGINT, SIGQUIT});
  ChildSetup setup;
  if (terminal != kOwnTerminal) {
    // A session of its own, led by the interpreter, with the pseudo-terminal as its controlling
    // terminal: job control and Ctrl-C work there as on a real one.
    setup = {terminal, terminal, terminal, true, true};
  }
  int error = 0;
  pid_t pid = StartChild({interpreter}, &env, setup, error);
  if (pid < 0) throw ShellStartFailure(error);
  WaitForEnd(pid);
  if (terminal == kOwnTerminal) ReclaimTerminal();
}

}  // namespace celbox
