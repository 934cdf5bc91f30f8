#include "linux/signal_policy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/single_threaded.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <system_error>
#include <thread>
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

// The signals the C library keeps for its threads (32 and 33 with glibc, below SIGRTMIN): its
// sigaction(), sigaddset() and raise() refuse them, yet from outside they end the process like
// any real-time signal. They are reached by the system calls themselves, with an action the C
// library made for another signal, copied whole so that its return trampoline comes along; that
// needs the kernel's layout of an action to begin with the handler and the flags.
#if defined(__SIGRTMIN) && (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || \
                            defined(__arm__) || defined(__riscv))
constexpr bool kReservedReached = true;
constexpr int kFirstReserved = __SIGRTMIN;
#else
constexpr bool kReservedReached = false;
constexpr int kFirstReserved = 0;
#endif
constexpr int kMostReserved = 4;
constexpr std::size_t kKernelMaskBytes = (NSIG - 1) / CHAR_BIT;

// The kernel's record of an action, as bytes: larger than it is on any of the systems above.
struct KernelAction {
  alignas(16) unsigned char bytes[128] = {};
  void* handler() const {
    void* handler;
    std::memcpy(&handler, bytes, sizeof handler);
    return handler;
  }
  unsigned long flags() const {
    unsigned long flags;
    std::memcpy(&flags, bytes + sizeof(void*), sizeof flags);
    return flags;
  }
};

long KernelSigaction(int sig, const KernelAction* action, KernelAction* before) {
  return syscall(SYS_rt_sigaction, sig, action, before, kKernelMaskBytes);
}

bool IsReserved(int sig) {
  return kReservedReached && sig >= kFirstReserved && sig < SIGRTMIN &&
         sig < kFirstReserved + kMostReserved;
}

// The reserved signals taken: what was there, and the C library's own handler among it.
struct ReservedTaken {
  bool taken = false;
  KernelAction before;
  void (*library)(int, siginfo_t*, void*) = nullptr;
};
ReservedTaken g_reserved[kMostReserved];

// Async-signal-safe: the default action for `sig`, unblocked, and the signal sent to this very
// thread, for the reserved signals too.
void RaiseDefault(int sig) {
  if (!IsReserved(sig)) {
    signal(sig, SIG_DFL);
    UnblockSignal(sig);
    raise(sig);
    return;
  }
  KernelAction standard;  // all zero: SIG_DFL
  KernelSigaction(sig, &standard, nullptr);
  unsigned long mask[kKernelMaskBytes / sizeof(unsigned long)] = {};
  constexpr int kBits = sizeof(unsigned long) * CHAR_BIT;
  mask[(sig - 1) / kBits] |= 1UL << ((sig - 1) % kBits);
  syscall(SYS_rt_sigprocmask, SIG_UNBLOCK, mask, nullptr, kKernelMaskBytes);
  syscall(SYS_tgkill, getpid(), gettid(), sig);
}

// Gives the display back, then lets the signal take its default course.
[[noreturn]] void EndNow(int sig) {
  GiveBack();
  RaiseDefault(sig);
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

// A reserved signal: from outside an end like any other; sent by the C library to its own
// threads (by tgkill from this process), its own handler's business, where it has one.
extern "C" void OnReservedSignal(int sig, siginfo_t* info, void* context) {
  if (!IsReserved(sig)) return;  // the signal the action was made on meanwhile
  if (info->si_code == SI_TKILL && info->si_pid == getpid()) {
    if (auto library = g_reserved[sig - kFirstReserved].library) library(sig, info, context);
    return;
  }
  OnEndingSignal(sig);
}

// Takes the reserved signals as the others are taken: one that came ignored stays ignored. The
// C library sets its handler for 33 up as the first thread is created; a thread that does
// nothing is created here first when none has been (and not waited for: the set-up is done in
// the creating call), so that the library never comes to replace this handler later.
void TakeReservedSignals() {
  if (!kReservedReached) return;
  if (__libc_single_threaded) {
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    try {
      std::thread([] {}).detach();
    } catch (const std::system_error&) {
      // No thread to be had: the library may set its handler up later, and take 33 back.
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  // The action is made by the C library on SIGURG, whose default is to do nothing, and copied.
  struct sigaction made {}, urgent {};
  made.sa_sigaction = OnReservedSignal;
  made.sa_mask = g_handlerMask;
  made.sa_flags = SA_SIGINFO;
  KernelAction copy;
  if (sigaction(SIGURG, &made, &urgent) != 0) return;
  long read = KernelSigaction(SIGURG, nullptr, &copy);
  sigaction(SIGURG, &urgent, nullptr);
  if (read != 0 || copy.handler() != reinterpret_cast<void*>(OnReservedSignal)) return;
  for (int sig = kFirstReserved; IsReserved(sig); ++sig) {
    ReservedTaken& reserved = g_reserved[sig - kFirstReserved];
    if (KernelSigaction(sig, nullptr, &reserved.before) != 0) continue;
    void* before = reserved.before.handler();
    if (before == reinterpret_cast<void*>(SIG_IGN)) continue;
    if (before != reinterpret_cast<void*>(SIG_DFL) && (reserved.before.flags() & SA_SIGINFO)) {
      reserved.library = reinterpret_cast<void (*)(int, siginfo_t*, void*)>(before);
    }
    reserved.taken = KernelSigaction(sig, &copy, nullptr) == 0;
  }
}

void GiveReservedSignalsBack() {
  for (int i = 0; i < kMostReserved; ++i) {
    if (g_reserved[i].taken) KernelSigaction(kFirstReserved + i, &g_reserved[i].before, nullptr);
    g_reserved[i] = ReservedTaken{};
  }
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

void RaiseWithDefault(int sig) {
  RaiseDefault(sig);
}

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
  TakeReservedSignals();
  return policy;
}

SignalPolicy::SignalPolicy(UniqueFd wakeRead, UniqueFd wakeWrite)
    : wakeRead_(std::move(wakeRead)), wakeWrite_(std::move(wakeWrite)) {}

SignalPolicy::~SignalPolicy() {
  alarm(0);
  for (const auto& [sig, before] : g_saved) sigaction(sig, &before, nullptr);
  g_saved.clear();
  GiveReservedSignalsBack();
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
