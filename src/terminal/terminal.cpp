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
#include "terminal/sequences.h"
#include "terminal/terminal_modes.h"

namespace celbox {

namespace {

using sequences::kAltModeQuery;
using sequences::kKeyboardQuery;
using sequences::kUtf8Probe;  // the first frame clears its character

// Who holds the terminal, as the signal handlers see it.
enum TerminalState : int {
  kNotOurs = 0,        // not taken yet, handed to the shell, or given back for good
  kTaken = 1,          // taken over: a handler that ends the process restores it
  kGivenForAStop = 2,  // given back while the process is stopped; taken again when it continues
};

// What the signal handlers need, where they reach it without allocating or locking: the bytes
// that undo the take-over and the terminal modes found at start. One terminal per process. The
// handler reads the sequences only while `state` says kTaken, and the program changes them only
// while it does not.
struct SignalState {
  std::atomic<int> state{kNotOurs};
  std::atomic<bool> resized{false};
  std::array<char, kGiveBackCapacity> restore{};
  std::atomic<std::size_t> restoreSize{0};
  std::array<char, kTakeOverCapacity> takeOver{};
  std::atomic<std::size_t> takeOverSize{0};
  std::array<char, kRetakeCapacity> retake{};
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
  WriteFromHandler(g_signals.output, g_signals.restore.data(), g_signals.restoreSize);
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
  WriteFromHandler(g_signals.output, g_signals.retake.data(), g_signals.retakeSize);
  g_signals.state = kTaken;
  g_signals.resized = true;
  WakeFromHandler();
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
  UnblockSignal(SIGCONT);  // its handler runs as soon as the process continues
  UnblockSignal(SIGTSTP);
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

}  // namespace

bool Terminal::There(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "standard input and output must be a terminal";
    return false;
  }
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  return true;
}

std::unique_ptr<Terminal> Terminal::Open(std::string& error) {
  termios saved{};
  if (!There(error)) return nullptr;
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
  // The answers come with the input, whenever they come: nothing waits for them.
  terminal->write(kUtf8Probe);
  terminal->write(kKeyboardQuery);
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
  std::string_view bytes(g_signals.takeOver.data(), g_signals.takeOverSize);
  trace::Bytes("modes set", bytes);
  write(bytes);
}

// The bytes that take the terminal over and undo it all, also written by the signal handlers,
// which never see them half-written: the state they go by is kept off meanwhile. Built in place,
// without allocating: the shell's take-back runs it while unwinding.
void Terminal::publishSequences() {
  int state = g_signals.state.exchange(kNotOurs);
  g_signals.takeOverSize = BuildTakeOver(modes_, g_signals.takeOver);
  g_signals.retakeSize = BuildRetake(modes_, g_signals.retake);
  g_signals.restoreSize = BuildGiveBack(modes_, g_signals.restore);
  g_signals.state = state;
}

void Terminal::startKittyKeyboard() {
  if (modes_.kittyKeyboard) return;
  modes_.kittyKeyboard = true;
  publishSequences();
  // Handed to the shell, the take-back pushes them.
  if (handedOver_ || restored_) return;
  trace::Bytes("modes set", KittyKeyboardOn());
  write(KittyKeyboardOn());
}

void Terminal::altModeReported(int reply) {
  using Back = TerminalModeState::AltModeBack;
  Back back = reply == 1 ? Back::Set : reply == 2 ? Back::Reset : Back::Saved;
  if (back == modes_.altModeBack) return;
  modes_.altModeBack = back;
  publishSequences();
}

void Terminal::handOver() {
  if (restored_ || handedOver_) return;
  g_signals.state = kNotOurs;
  TerminalModeState forShell = modes_;
  forShell.forShell = true;
  std::array<char, kGiveBackCapacity> bytes;
  std::string_view giveBack(bytes.data(), BuildGiveBack(forShell, bytes));
  trace::Bytes("modes restored for the shell", giveBack);
  write(giveBack);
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
    trace::Bytes("modes restored",
                 std::string_view(g_signals.restore.data(), g_signals.restoreSize));
    WriteAll(output_, g_signals.restore.data(), g_signals.restoreSize);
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
    cellPixelWidth_ = size.ws_xpixel / size.ws_col;
    cellPixelHeight_ = size.ws_ypixel / size.ws_row;
  }
}

}  // namespace celbox
