// The command interpreter as a child process, on the program's terminal or a pseudo-terminal.
#include "host/shell.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"
#include "host/terminal.h"

namespace celbox {

namespace {

// The interpreter could not be started: memory (and the like) is 7, anything else 5. Either way
// the cause lies outside the program.
Failure StartFailure(int err) {
  bool memory = err == ENOMEM || err == E2BIG || err == EAGAIN;
  return Failure(memory ? 7 : 5, true);
}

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

void ResetSignalsForChild() {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGKILL && sig != SIGSTOP) sigaction(sig, &standard, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

SignalsIgnored::SignalsIgnored(std::initializer_list<int> signals) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (int sig : signals) {
    struct sigaction before {};
    sigaction(sig, &ignore, &before);
    saved_.emplace_back(sig, before);
  }
}

SignalsIgnored::~SignalsIgnored() {
  for (auto& [sig, saved] : saved_) sigaction(sig, &saved, nullptr);
}

void ProcessShell::run(const std::string& interpreter, const std::vector<std::string>& env,
                       int terminal) {
  // Built before the fork: the child may only make async-signal-safe calls.
  std::vector<char*> argv{const_cast<char*>(interpreter.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw StartFailure(errno);
  // Ctrl-C and Ctrl-\ typed in the interpreter are meant for it, not for the program waiting.
  SignalsIgnored interrupts({SIGINT, SIGQUIT});
  pid_t pid = fork();
  if (pid < 0) {
    int err = errno;
    close(report[0]);
    close(report[1]);
    throw StartFailure(err);
  }
  if (pid == 0) {
    close(report[0]);
    ResetSignalsForChild();
    if (terminal != kOwnTerminal) {
      // A session of its own, led by the interpreter, with the pseudo-terminal as its
      // controlling terminal: job control and Ctrl-C work there as on a real one.
      setsid();
      ioctl(terminal, TIOCSCTTY, 0);
      for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal, fd);
    }
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execve(interpreter.c_str(), argv.data(), envp.data());
    int err = errno;
    static_cast<void>(write(report[1], &err, sizeof err) == sizeof err);
    _exit(127);
  }
  close(report[1]);
  int execError = 0;
  ssize_t n;
  do {
    n = read(report[0], &execError, sizeof execError);
  } while (n < 0 && errno == EINTR);
  close(report[0]);
  WaitForEnd(pid);
  if (terminal == kOwnTerminal) ReclaimTerminal();
  if (n == static_cast<ssize_t>(sizeof execError)) throw StartFailure(execError);
}

}  // namespace celbox
