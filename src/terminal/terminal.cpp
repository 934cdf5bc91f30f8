#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "linux/clock.h"
#include "linux/end_request.h"
#include "linux/signal_policy.h"
#include "linux/trace.h"
#include "linux/write_all.h"

namespace celbox {

namespace {

// Alt keys as ESC and the key (1036: xterm's metaSendsEscape), the user's own setting saved
// first and put back at the end: set or reset as the terminal reported it before, or, where it
// did not answer the question, restored from the save.
constexpr std::string_view kTakeOver =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h\x1b[?1000h\x1b[?1003h\x1b[?1006h"
    "\x1b[?1036s\x1b[?1036h";
// Disambiguate (1), every key as an escape code (8), with its text (16): Esc needs no timeout,
// the lock keys and lock states arrive.
constexpr std::string_view kPushKittyFlags = "\x1b[>25u";
constexpr std::string_view kPopKittyFlags = "\x1b[<u";
constexpr std::string_view kAltModeQuery = "\x1b[?1036$p";
constexpr std::string_view kAltModeRestore = "\x1b[?1036r";
constexpr std::string_view kAltModeSet = "\x1b[?1036h";
constexpr std::string_view kAltModeReset = "\x1b[?1036l";
constexpr std::string_view kModesOff =
    "\x1b[?2026l\x1b[0m\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[?2004l\x1b[?7h"
    "\x1b[?25h";
constexpr std::string_view kShellCursor = "\x1b[4 q";
constexpr std::string_view kDefaultCursor = "\x1b[0 q";
constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
constexpr std::string_view kKeyboardQuery = "\x1b[?u\x1b[c";  // kitty flags, then device attributes
constexpr int kQueryWaitMs = 100;

// Who holds the terminal, as the signal handlers see it.
enum TerminalState : int {
  kNotOurs = 0,        // not taken yet, handed to the shell, or given back for good
  kTaken = 1,          // taken over: a handler that ends the process restores it
  kGivenForAStop = 2,  // given back while the process is stopped; taken again when it continues
};

// The sequences as sent, joined here: their sizes are known when the copies below are made.
template <const std::string_view&... Sequences>
constexpr auto Join() {
  std::array<char, (Sequences.size() + ...)> joined{};
  std::size_t at = 0;
  ((std::copy(Sequences.begin(), Sequences.end(), joined.begin() + at), at += Sequences.size()),
   ...);
  return joined;
}
constexpr auto kTakeOverPlain = Join<kTakeOver>();
constexpr auto kTakeOverKitty = Join<kTakeOver, kPushKittyFlags>();  // on the alternate screen
// The take-over once more, after a continue: the keyboard flags that may still be pushed are
// popped first, so that the terminal's stack of them never grows.
constexpr auto kRetakeKitty = Join<kPopKittyFlags, kTakeOver, kPushKittyFlags>();
// The giving back, by how the Alt mode goes back (Terminal::altModeBack_): from the save, set,
// reset. The three are of one size, or they would not make one array.
constexpr std::array kRestoresPlain = {
    Join<kModesOff, kAltModeRestore, kDefaultCursor, kLeaveAlternateScreen>(),
    Join<kModesOff, kAltModeSet, kDefaultCursor, kLeaveAlternateScreen>(),
    Join<kModesOff, kAltModeReset, kDefaultCursor, kLeaveAlternateScreen>()};
constexpr std::array kRestoresKitty = {
    Join<kPopKittyFlags, kModesOff, kAltModeRestore, kDefaultCursor, kLeaveAlternateScreen>(),
    Join<kPopKittyFlags, kModesOff, kAltModeSet, kDefaultCursor, kLeaveAlternateScreen>(),
    Join<kPopKittyFlags, kModesOff, kAltModeReset, kDefaultCursor, kLeaveAlternateScreen>()};

// What the signal handlers need, where they reach it without allocating or locking: the bytes
// that undo the take-over and the terminal modes found at start. One terminal per process. The
// handler reads the sequences only while `state` says kTaken, and the program changes them only
// while it does not.
struct SignalState {
  std::atomic<int> state{kNotOurs};
  std::atomic<bool> resized{false};
  char restore[kRestoresKitty[0].size()] = {};
  std::atomic<std::size_t> restoreSize{0};
  char takeOver[kTakeOverKitty.size()] = {};
  std::atomic<std::size_t> takeOverSize{0};
  char retake[kRetakeKitty.size()] = {};
  std::atomic<std::size_t> retakeSize{0};
  termios saved{};
  termios raw{};
  std::atomic<int> input{0};
  std::atomic<int> output{1};
};
SignalState g_signals;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<std::size_t>::is_always_lock_free);

// Async-signal-safe: writes what the terminal takes within about a second. One that takes nothing
// (stopped by an XOFF, or read by no one) must not hold a handler, and with it the end, forever.
constexpr int kHandlerWriteMs = 1000;
void WriteFromHandler(int fd, const char* bytes, std::size_t size) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  WriteAll(fd, bytes, size, kHandlerWriteMs);
  // The descriptor is shared with whoever gets the terminal next.
  if (flags >= 0) fcntl(fd, F_SETFL, flags);
}

// Async-signal-safe: undoes the take-over if it is in force, and says whether it was. The modes
// first: they need no output, which may not get through.
bool GiveBackFromHandler(int becomes) {
  int expected = kTaken;
  if (!g_signals.state.compare_exchange_strong(expected, kNotOurs)) return false;
  tcsetattr(g_signals.input, TCSANOW, &g_signals.saved);
  WriteFromHandler(g_signals.output, g_signals.restore, g_signals.restoreSize);
  g_signals.state = becomes;
  return true;
}

// Async-signal-safe: raw mode, the alternate screen, mouse reporting and the keyboard mode back,
// and the screen drawn afresh, since what it showed meanwhile is unknown.
void TakeAgainFromHandler() {
  int state = g_signals.state;
  if (state != kTaken && state != kGivenForAStop) return;
  g_signals.state = kNotOurs;
  tcsetattr(g_signals.input, TCSANOW, &g_signals.raw);
  WriteFromHandler(g_signals.output, g_signals.retake, g_signals.retakeSize);
  g_signals.state = kTaken;
  g_signals.resized = true;
  WakeFromHandler();
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The signal policy's hook: the terminal's modes back before the process ends without its way out.
void GiveBackForGood() {
  GiveBackFromHandler(kNotOurs);
}

// A stop from outside (SIGTSTP; Ctrl-Z is a key): the terminal is given back while the program
// sleeps, and the continue takes it again. Where the stop cannot happen (no job control), no
// continue comes: the terminal is taken again at once.
extern "C" void OnStop(int) {
  int savedErrno = errno;
  GiveBackFromHandler(kGivenForAStop);
  signal(SIGTSTP, SIG_DFL);
  Unblock(SIGCONT);  // its handler runs as soon as the process continues
  Unblock(SIGTSTP);
  raise(SIGTSTP);  // stopped here until SIGCONT
  InstallSignalHandler(SIGTSTP, OnStop, SA_RESTART);
  if (g_signals.state == kGivenForAStop) TakeAgainFromHandler();
  errno = savedErrno;
}

// Continued after any stop, also one that could not be caught (SIGSTOP): whatever changed the
// terminal meanwhile, it is taken again.
extern "C" void OnContinue(int) {
  int savedErrno = errno;
  TakeAgainFromHandler();
  errno = savedErrno;
}

extern "C" void OnResize(int) {
  int savedErrno = errno;
  g_signals.resized = true;
  WakeFromHandler();
  errno = savedErrno;
}

bool InheritedIgnored(int sig) {
  struct sigaction current {};
  return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// What is the terminal's own: a resize, and a stop and continue, which give it back and take it
// again. The stop stays as ignored as it came.
void InstallTerminalHandlers() {
  InstallSignalHandler(SIGWINCH, OnResize, SA_RESTART);
  if (!InheritedIgnored(SIGTSTP)) InstallSignalHandler(SIGTSTP, OnStop, SA_RESTART);
  InstallSignalHandler(SIGCONT, OnContinue, SA_RESTART);
}

template <std::size_t Capacity, std::size_t Size>
void Publish(char (&to)[Capacity], std::atomic<std::size_t>& size,
             const std::array<char, Size>& bytes) {
  static_assert(Size <= Capacity, "a sequence longer than the room the handlers have for it");
  std::memcpy(to, bytes.data(), Size);
  size = Size;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::Open(InputDecoder& decoder, std::vector<InputEvent>& early,
                                         std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return nullptr;
  }
  std::unique_ptr<SignalPolicy> signals = SignalPolicy::Install(GiveBackForGood, error);
  if (!signals) return nullptr;
  std::unique_ptr<Terminal> terminal(
      new Terminal(STDIN_FILENO, STDOUT_FILENO, saved, std::move(signals)));
  InstallTerminalHandlers();
  terminal->readSize();
  terminal->enterRawMode();
  // Asked before the take-over changes the mode; the reply comes ahead of the device attributes'.
  terminal->write(kAltModeQuery);
  terminal->sendTakeOver();
  terminal->queryTerminal(decoder, early);
  return terminal;
}

Terminal::Terminal(int inputFd, int outputFd, const termios& saved,
                   std::unique_ptr<SignalPolicy> signals)
    : input_(inputFd), output_(outputFd), saved_(saved), signals_(std::move(signals)) {
  g_signals.saved = saved;
  g_signals.input = inputFd;
  g_signals.output = outputFd;
}

Terminal::~Terminal() {
  restore();
}

void Terminal::enterRawMode() {
  termios raw = saved_;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // No ISIG: Ctrl-C, Ctrl-Z and Ctrl-\ are keys like any other.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;  // reads return at once with what is there
  raw.c_cc[VTIME] = 0;
  g_signals.raw = raw;
  tcsetattr(input_, TCSANOW, &raw);
}

void Terminal::sendTakeOver() {
  publishSequences();
  g_signals.state = kTaken;
  trace::Bytes("modes set", std::string_view(g_signals.takeOver, g_signals.takeOverSize));
  write(std::string_view(g_signals.takeOver, g_signals.takeOverSize));
}

// The bytes that take the terminal over and undo it all, also written by the signal handlers.
// Built in place, without allocating: the shell's take-back runs it while unwinding.
void Terminal::publishSequences() {
  g_signals.state = kNotOurs;  // never half-written under a handler's eyes
  if (kitty_) {
    Publish(g_signals.takeOver, g_signals.takeOverSize, kTakeOverKitty);
    Publish(g_signals.retake, g_signals.retakeSize, kRetakeKitty);
    Publish(g_signals.restore, g_signals.restoreSize, kRestoresKitty[altModeBack_]);
  } else {
    Publish(g_signals.takeOver, g_signals.takeOverSize, kTakeOverPlain);
    Publish(g_signals.retake, g_signals.retakeSize, kTakeOverPlain);
    Publish(g_signals.restore, g_signals.restoreSize, kRestoresPlain[altModeBack_]);
  }
}

void Terminal::queryTerminal(InputDecoder& decoder, std::vector<InputEvent>& early) {
  write(kKeyboardQuery);
  int64_t deadline = MonotonicNowMs() + kQueryWaitMs;
  char buffer[512];
  while (!decoder.deviceAttributesReplied()) {
    int64_t left = deadline - MonotonicNowMs();
    if (left <= 0) break;
    pollfd p{input_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    std::size_t n = read(buffer, sizeof buffer);
    if (n == 0 && (p.revents & (POLLHUP | POLLERR))) break;
    trace::Bytes("reply", std::string_view(buffer, n));
    decoder.feed(std::string_view(buffer, n), MonotonicNowMs(), early);
  }
  if (decoder.altSendsEscapeReply() == 1) altModeBack_ = kAltModeBackSet;
  if (decoder.altSendsEscapeReply() == 2) altModeBack_ = kAltModeBackReset;
  kitty_ = decoder.kittyReplied();
  decoder.setKittyKeyboard(kitty_);
  publishSequences();
  g_signals.state = kTaken;
  if (kitty_) {
    trace::Bytes("modes set", kPushKittyFlags);
    write(kPushKittyFlags);
  }
}

void Terminal::handOver() {
  if (restored_ || handedOver_) return;
  g_signals.state = kNotOurs;
  std::string bytes(g_signals.restore, g_signals.restoreSize);
  bytes.replace(bytes.find(kDefaultCursor), kDefaultCursor.size(), kShellCursor);
  trace::Bytes("modes restored for the shell", bytes);
  write(bytes);
  tcsetattr(input_, TCSANOW, &saved_);
  handedOver_ = true;
}

void Terminal::takeBack() noexcept {
  if (restored_ || !handedOver_) return;
  enterRawMode();             // first: from here on a Ctrl-C byte is a key, not a signal
  tcflush(input_, TCIFLUSH);  // what was typed for the shell is not for the program
  handedOver_ = false;
  sendTakeOver();
  readSize();
  g_signals.resized = true;  // the screen must be drawn afresh in any case
}

void Terminal::restore(std::string_view epilogue) {
  if (restored_) return;
  if (!handedOver_) {
    // The modes first: should the terminal take no output, the handler's fallback ends the
    // process while this write waits.
    g_signals.state = kNotOurs;
    tcsetattr(input_, TCSANOW, &saved_);
    trace::Bytes("modes restored", std::string_view(g_signals.restore, g_signals.restoreSize));
    WriteAll(output_, g_signals.restore, g_signals.restoreSize);
  }
  WriteAll(output_, epilogue.data(), epilogue.size());
  restored_ = true;
}

// Once an end is asked for, output waits for nothing: the way out keeps the drawing first, and a
// terminal that takes no output must not hold it up.
void Terminal::write(std::string_view bytes) {
  if (!restored_) {
    WriteAll(output_, bytes.data(), bytes.size(), -1, [] { return PendingEndSignal() != 0; });
  }
}

std::size_t Terminal::read(char* buffer, std::size_t size) {
  ssize_t n = ::read(input_, buffer, size);
  bool saidReady = saidReady_;
  saidReady_ = false;
  if (n > 0) return static_cast<std::size_t>(n);
  // Raw mode reads return 0 when nothing has come, but nothing after poll() said input was
  // there is the end of the input; an error other than an interruption means the terminal is
  // gone too (EIO once its other side has closed).
  if (n == 0 && saidReady) gone_ = true;
  if (n < 0 && errno != EINTR && errno != EAGAIN) gone_ = true;
  return 0;
}

void Terminal::wait(int timeoutMs) {
  pollfd fds[2] = {{input_, POLLIN, 0}, {signals_->wakeDescriptor(), POLLIN, 0}};
  int ready = ::poll(fds, 2, timeoutMs);
  if (ready <= 0) return;
  if (fds[1].revents & POLLIN) signals_->drainWakes();
  if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) gone_ = true;
  saidReady_ = (fds[0].revents & POLLIN) != 0;
}

// The flag alone tells: no system call on the busy path. The wake-up byte is drained by wait().
bool Terminal::takeResize() {
  if (!g_signals.resized) return false;
  g_signals.resized = false;
  readSize();
  return true;
}

void Terminal::readSize() {
  winsize size{};
  if (ioctl(output_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
}

}  // namespace celbox
