#include "linux/signal_policy.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "linux/end_request.h"

namespace celbox {

namespace {

// Every signal whose default action ends the process, but the crashes and the real-time signals
// (their numbers are known at run time only). SIGPIPE from a printer's pipe is ignored where the
// printer is written, SIGXFSZ where files are written: there they are failures, not ends.
constexpr int kEndingSignals[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGPROF,   SIGXCPU, SIGXFSZ, SIGPIPE, SIGIO,   SIGPWR,  SIGVTALRM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
// How long the program's own way out may take after an ending signal before the handler gives
// the display back and ends the process without it.
constexpr unsigned kWayOutSeconds = 2;

// What the handlers reach without allocating or locking.
std::atomic<GiveBackHook> g_giveBack{nullptr};
std::atomic<int> g_wakeWrite{-1};
// SIGALRM came ignored: only the alarm the way out sets for itself is heeded.
std::atomic<bool> g_outsideAlarmIgnored{false};
static_assert(std::atomic<GiveBackHook>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// What every handler blocks while it runs: the signals that end the process or stop it. Made
// before any handler is installed, so that one may install another.
sigset_t g_handlerMask;

// The handlers found at install, put back when the policy goes.
std::vector<std::pair<int, struct sigaction>> g_saved;

// Crash handlers run here, so that a stack overflow can still give the display back.
alignas(16) char g_alternateStack[64 * 1024];

void GiveBack() {
  if (GiveBackHook hook = g_giveBack.exchange(nullptr)) hook();
}

// Gives the display back, then lets the signal take its default course.
[[noreturn]] void EndNow(int sig) {
  GiveBack();
  signal(sig, SIG_DFL);
  UnblockSignal(sig);
  raise(sig);
  _exit(128 + sig);
}

// An ending signal asks the program to end by its own way out (which keeps the drawing), and
// wakes its wait. Should that way out not be done within a few seconds, the alarm ends the
// process here, the display given back.
extern "C" void OnEndingSignal(int sig) {
  int savedErrno = errno;
  if (sig == SIGALRM && g_outsideAlarmIgnored && PendingEndSignal() == 0) {
    // As ignored as it was before the program started.
  } else if (RequestEnd(sig)) {
    WakeFromHandler();
    alarm(kWayOutSeconds);
  } else if (sig == SIGALRM) {
    int pending = PendingEndSignal();
    if (IsCrashSignal(pending)) {
      // Ended from outside, not by a fault: no core.
      GiveBack();
      _exit(128 + pending);
    }
    EndNow(pending);
  }
  errno = savedErrno;
}

// Sent by another process (kill, sigqueue, tgkill), not raised by a fault or by this process
// itself (abort() raises SIGABRT with tgkill).
bool SentFromOutside(const siginfo_t* info) {
  bool sent = info->si_code == SI_USER || info->si_code == SI_QUEUE || info->si_code == SI_TKILL;
  return sent && info->si_pid != getpid();
}

// A crash: the display is given back and the signal goes on (a core, where one is wanted). The
// same signal sent from outside is an end from outside.
extern "C" void OnCrashSignal(int sig, siginfo_t* info, void*) {
  if (!SentFromOutside(info)) EndNow(sig);
  OnEndingSignal(sig);
}

void EachEndingSignal(void (*use)(int)) {
  for (int sig : kEndingSignals) use(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) use(sig);
}

// The handler found at start, kept to be put back when the policy goes; false when there is none
// to read.
bool Found(int sig, struct sigaction& before) {
  if (sigaction(sig, nullptr, &before) != 0) return false;
  g_saved.emplace_back(sig, before);
  return true;
}

}  // namespace

void UnblockSignal(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void WakeFromHandler() {
  int fd = g_wakeWrite;
  if (fd < 0) return;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(fd, &byte, 1);
}

void InstallSignalHandler(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = g_handlerMask;  // never interrupted by another that ends or stops the process
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

bool IsCrashSignal(int sig) {
  for (int crash : kCrashSignals) {
    if (crash == sig) return true;
  }
  return false;
}

std::unique_ptr<SignalPolicy> SignalPolicy::Install(GiveBackHook giveBack, std::string& error) {
  UniqueFd wakeRead, wakeWrite;
  if (!MakePipe(wakeRead, wakeWrite, O_NONBLOCK | O_CLOEXEC)) {
    error = std::string("cannot watch for signals: ") + std::strerror(errno);
    return nullptr;
  }
  g_wakeWrite = wakeWrite.get();
  std::unique_ptr<SignalPolicy> policy(new SignalPolicy(std::move(wakeRead), std::move(wakeWrite)));
  g_giveBack = giveBack;
  stack_t alternate{};
  alternate.ss_sp = g_alternateStack;
  alternate.ss_size = sizeof g_alternateStack;
  sigaltstack(&alternate, nullptr);
  // What the program was started with ignored (nohup) stays ignored; SIGALRM is caught all the
  // same, for the way out's own alarm. No SA_RESTART: a wait for the command shell returns to
  // look at the request.
  sigemptyset(&g_handlerMask);
  EachEndingSignal([](int sig) { sigaddset(&g_handlerMask, sig); });
  for (int sig : {SIGTSTP, SIGCONT}) sigaddset(&g_handlerMask, sig);
  // One look at each signal's handler serves both to keep it and to tell whether it came
  // ignored: at start-up every system call shows.
  g_saved.reserve(std::size(kEndingSignals) + std::size(kCrashSignals) +
                  static_cast<std::size_t>(SIGRTMAX - SIGRTMIN + 1));
  EachEndingSignal([](int sig) {
    struct sigaction before {};
    bool found = Found(sig, before);
    bool ignored = found && before.sa_handler == SIG_IGN;
    if (sig == SIGALRM) g_outsideAlarmIgnored = ignored;
    if (ignored && sig != SIGALRM) {
      g_saved.pop_back();  // left as it is: nothing to put back
      return;
    }
    InstallSignalHandler(sig, OnEndingSignal, 0);
  });
  // On a stack of their own, for a stack overflow. Left installed by a crash: a second fault in
  // the handler is blocked, so the kernel ends the process.
  for (int sig : kCrashSignals) {
    struct sigaction action {};
    action.sa_sigaction = OnCrashSignal;
    action.sa_mask = g_handlerMask;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    struct sigaction before {};
    if (sigaction(sig, &action, &before) == 0) g_saved.emplace_back(sig, before);  // set and kept
  }
  return policy;
}

SignalPolicy::SignalPolicy(UniqueFd wakeRead, UniqueFd wakeWrite)
    : wakeRead_(std::move(wakeRead)), wakeWrite_(std::move(wakeWrite)) {}

SignalPolicy::~SignalPolicy() {
  alarm(0);
  for (const auto& [sig, before] : g_saved) sigaction(sig, &before, nullptr);
  g_saved.clear();
  g_giveBack = nullptr;
  g_wakeWrite = -1;
  ForgetEndRequest();
}

void SignalPolicy::drainWakes() const {
  char drain[64];
  while (::read(wakeRead_.get(), drain, sizeof drain) > 0) {
  }
}

}  // namespace celbox
