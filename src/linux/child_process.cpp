#include "linux/child_process.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "linux/unique_fd.h"

extern char** environ;

namespace celbox {

namespace {

// In the child between fork and exec: what the program ignores or catches must not leak into
// the programs it starts. Async-signal-safe.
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

}  // namespace

pid_t StartChild(const std::vector<std::string>& argv, const std::vector<std::string>* env,
                 const ChildSetup& setup, int& error) {
  // Built before the fork: the child may only make async-signal-safe calls.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> entries;
  if (env) {
    for (const std::string& entry : *env) entries.push_back(const_cast<char*>(entry.c_str()));
    entries.push_back(nullptr);
  }
  char** envp = env ? entries.data() : environ;

  // The child reports a failed exec through this pipe; a successful exec closes it.
  UniqueFd reportRead, reportWrite;
  if (!MakePipe(reportRead, reportWrite, O_CLOEXEC)) {
    error = errno;
    return -1;
  }
  pid_t pid = fork();
  if (pid < 0) {
    error = errno;
    return -1;
  }
  if (pid == 0) {
    // Nothing here may run a destructor: the child leaves by exec or _exit only.
    ResetSignalsForChild();
    if (setup.ownSession) setsid();
    if (setup.controllingTerminal) ioctl(setup.input, TIOCSCTTY, 0);
    const int channels[] = {setup.input, setup.output, setup.errors};
    for (int fd = 0; fd < 3; ++fd) {
      if (channels[fd] >= 0) dup2(channels[fd], fd);
    }
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    execve(args[0], args.data(), envp);
    int err = errno;
    static_cast<void>(write(reportWrite.get(), &err, sizeof err) == sizeof err);
    _exit(127);
  }
  reportWrite.reset();
  int execError = 0;
  ssize_t n;
  do {
    n = read(reportRead.get(), &execError, sizeof execError);
  } while (n < 0 && errno == EINTR);
  reportRead.reset();
  if (n != static_cast<ssize_t>(sizeof execError)) return pid;
  // The exec failed: the child has ended already.
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  error = execError;
  return -1;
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

}  // namespace celbox
