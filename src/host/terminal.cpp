#include "host/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace celbox {

namespace {

constexpr std::string_view kTakeOver =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kPushKittyFlags = "\x1b[>1u";  // disambiguate: Esc needs no timeout
constexpr std::string_view kPopKittyFlags = "\x1b[<u";
constexpr std::string_view kModesOff =
    "\x1b[?2026l\x1b[0m\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[?2004l\x1b[?7h\x1b[?25h";
constexpr std::string_view kShellCursor = "\x1b[4 q";
constexpr std::string_view kDefaultCursor = "\x1b[0 q";
constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
constexpr std::string_view kKeyboardQuery = "\x1b[?u\x1b[c";  // kitty flags, then device attributes
constexpr int kQueryWaitMs = 100;

// Every signal whose default action ends the process; SIGPIPE is left to the code that writes to
// pipes.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGPROF, SIGXCPU, SIGVTALRM, SIGXFSZ};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

// What the signal handlers need, where they reach it without allocating or locking: the bytes
// that undo the take-over and the terminal modes found at start. One terminal per process.
struct SignalState {
  volatile sig_atomic_t armed = 0;  // the terminal is taken over: a fatal signal restores it
  volatile sig_atomic_t resized = 0;
  char restore[256] = {};
  std::size_t restoreSize = 0;
  char takeOver[128] = {};
  std::size_t takeOverSize = 0;
  termios saved{};
  termios raw{};
  int input = 0;
  int output = 1;
  int wakeRead = -1;
  int wakeWrite = -1;
};
SignalState g_signals;

// Async-signal-safe: only write() and poll().
void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return;  // the terminal is gone; nothing more can be shown
    }
  }
}

// Async-signal-safe: undoes the take-over if it is in force, and says whether it was.
bool GiveBackFromHandler() {
  if (!g_signals.armed) return false;
  g_signals.armed = 0;
  WriteAll(g_signals.output, g_signals.restore, g_signals.restoreSize);
  tcsetattr(g_signals.input, TCSANOW, &g_signals.saved);
  return true;
}

// Async-signal-safe: the screen must be drawn afresh, and a waiting poll() wakes to do it.
void RequestRedraw() {
  g_signals.resized = 1;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(g_signals.wakeWrite, &byte, 1);
}

// Restores the terminal, then lets the signal take its default course (ending the process, with
// a core for a crash).
extern "C" void OnFatalSignal(int sig) {
  GiveBackFromHandler();
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallStopHandler();

// Async-signal-safe: used from inside the stop handler too.
void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// A stop from outside (SIGTSTP; Ctrl-Z is a key): the terminal is given back while the program
// sleeps and taken again, and redrawn, when it continues.
extern "C" void OnStop(int) {
  int savedErrno = errno;
  bool taken = GiveBackFromHandler();
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stopped here until SIGCONT
  InstallStopHandler();
  if (taken) {
    tcsetattr(g_signals.input, TCSANOW, &g_signals.raw);
    WriteAll(g_signals.output, g_signals.takeOver, g_signals.takeOverSize);
    g_signals.armed = 1;
    RequestRedraw();  // what the screen showed meanwhile is unknown
  }
  errno = savedErrno;
}

void InstallStopHandler() {
  Install(SIGTSTP, OnStop, SA_RESTART | SA_NODEFER);
}

extern "C" void OnResize(int) {
  int savedErrno = errno;
  RequestRedraw();
  errno = savedErrno;
}

void InstallSignalHandlers() {
  for (int sig : kEndingSignals) Install(sig, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
  for (int sig : kCrashSignals) Install(sig, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
  Install(SIGWINCH, OnResize, SA_RESTART);
  InstallStopHandler();
}

}  // namespace

int64_t MonotonicNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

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
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    error = std::string("cannot watch the window size: ") + std::strerror(errno);
    return nullptr;
  }
  g_signals.wakeRead = wake[0];
  g_signals.wakeWrite = wake[1];
  std::unique_ptr<Terminal> terminal(new Terminal(STDIN_FILENO, STDOUT_FILENO, saved));
  InstallSignalHandlers();
  terminal->readSize();
  terminal->enterRawMode();
  terminal->sendTakeOver();
  terminal->queryKeyboardProtocol(decoder, early);
  return terminal;
}

Terminal::Terminal(int inputFd, int outputFd, const termios& saved)
    : input_(inputFd), output_(outputFd), saved_(saved) {
  g_signals.saved = saved;
  g_signals.input = inputFd;
  g_signals.output = outputFd;
}

Terminal::~Terminal() {
  restore();
  close(g_signals.wakeRead);
  close(g_signals.wakeWrite);
  g_signals.wakeRead = g_signals.wakeWrite = -1;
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
  g_signals.armed = 1;
  write(std::string_view(g_signals.takeOver, g_signals.takeOverSize));
}

// The bytes that take the terminal over and undo it all, also written by the signal handlers.
void Terminal::publishSequences() {
  std::string takeOver(kTakeOver);
  if (kitty_) takeOver += kPushKittyFlags;  // after entering the alternate screen: one stack each
  std::string restore(kModesOff);
  if (kitty_) restore.insert(0, kPopKittyFlags);
  restore += kDefaultCursor;
  restore += kLeaveAlternateScreen;
  g_signals.armed = 0;  // never half-written under a handler's eyes
  std::memcpy(g_signals.takeOver, takeOver.data(), takeOver.size());
  g_signals.takeOverSize = takeOver.size();
  std::memcpy(g_signals.restore, restore.data(), restore.size());
  g_signals.restoreSize = restore.size();
}

void Terminal::queryKeyboardProtocol(InputDecoder& decoder, std::vector<InputEvent>& early) {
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
    decoder.feed(std::string_view(buffer, n), MonotonicNowMs(), early);
  }
  if (decoder.kittyReplied()) {
    kitty_ = true;
    publishSequences();
    g_signals.armed = 1;
    write(kPushKittyFlags);
  }
}

void Terminal::handOver() {
  if (restored_ || handedOver_) return;
  std::string bytes(g_signals.restore, g_signals.restoreSize);
  bytes.replace(bytes.find(kDefaultCursor), kDefaultCursor.size(), kShellCursor);
  write(bytes);
  g_signals.armed = 0;
  tcsetattr(input_, TCSANOW, &saved_);
  handedOver_ = true;
}

void Terminal::takeBack() {
  if (restored_ || !handedOver_) return;
  tcflush(input_, TCIFLUSH);  // what was typed for the shell is not for the program
  enterRawMode();
  handedOver_ = false;
  sendTakeOver();
  readSize();
  g_signals.resized = 1;  // the screen must be drawn afresh in any case
}

void Terminal::restore(std::string_view epilogue) {
  if (restored_) return;
  if (!handedOver_) {
    WriteAll(output_, g_signals.restore, g_signals.restoreSize);
    g_signals.armed = 0;
    tcsetattr(input_, TCSANOW, &saved_);
  }
  WriteAll(output_, epilogue.data(), epilogue.size());
  restored_ = true;
}

void Terminal::write(std::string_view bytes) {
  if (!restored_) WriteAll(output_, bytes.data(), bytes.size());
}

std::size_t Terminal::read(char* buffer, std::size_t size) {
  ssize_t n = ::read(input_, buffer, size);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool Terminal::wait(int timeoutMs) {
  pollfd fds[2] = {{input_, POLLIN, 0}, {g_signals.wakeRead, POLLIN, 0}};
  int ready = ::poll(fds, 2, timeoutMs);
  if (ready <= 0) return true;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (::read(g_signals.wakeRead, drain, sizeof drain) > 0) {
    }
  }
  bool hungUp = (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN);
  return !hungUp;
}

// The flag alone tells: no system call on the busy path. The wake-up byte is drained by wait().
bool Terminal::takeResize() {
  if (!g_signals.resized) return false;
  g_signals.resized = 0;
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
