#include "support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

extern char** environ;

namespace celbox::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The parent of an asJob program plays the job-control shell: the program in a process group of
// its own in the foreground; when it stops, the terminal back to this group until SIGUSR1 (the
// test's fg), then to the job again with a SIGCONT. Ends with the program's status.
[[noreturn]] void RunAsJob(char** argv, char** envp) {
  sigset_t fg;
  sigemptyset(&fg);
  sigaddset(&fg, SIGUSR1);
  sigprocmask(SIG_BLOCK, &fg, nullptr);
  ::signal(SIGTTOU, SIG_IGN);  // giving the terminal away and back from the background
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    sigprocmask(SIG_UNBLOCK, &fg, nullptr);
    ::signal(SIGTTOU, SIG_DFL);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(126);
    }
    if (WIFSTOPPED(status)) {
      tcsetpgrp(STDIN_FILENO, getpgrp());
      int sig = 0;
      sigwait(&fg, &sig);
      tcsetpgrp(STDIN_FILENO, job);
      kill(-job, SIGCONT);
      continue;
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
}

// ANSI colour order -> PC colour order (the low three bits swap blue and red).
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<uint32_t, 16> kVgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

int PcColourOf(const VTermColor& colour, int defaultColour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return defaultColour;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    int index = colour.indexed.idx;
    if (index < 16) return kAnsiToPc[index & 7] + (index & 8);
    return -1;  // the 256-colour cube is never sent by the program
  }
  uint32_t rgb =
      (uint32_t{colour.rgb.red} << 16) | (uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
  auto it = std::find(kVgaRgb.begin(), kVgaRgb.end(), rgb);
  return it == kVgaRgb.end() ? -1 : static_cast<int>(it - kVgaRgb.begin());
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < s.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out += c;
    i += extra + 1;
  }
  return out;
}

// Writes what the pty takes now; returns the rest.
std::string_view WriteSome(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // full (EAGAIN) or gone
    }
  }
  return bytes;
}

}  // namespace

struct VTermHooks {
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<PtyTerminal*>(user)->cursorVisible_ = value->boolean != 0;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<PtyTerminal*>(user)->bells_;
    return 1;
  }
  // The emulator's own replies (device attributes, cursor reports) go back to the program, as
  // from a real terminal.
  static void output(const char* bytes, std::size_t size, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    std::string_view reply(bytes, size);
    // The harness answers these in the emulator's place.
    if (self->options_.altModeReply != 0 && reply.starts_with("\x1b[?1036;")) return;
    if (self->options_.pixelMouseReply != 0 && reply.starts_with("\x1b[?1016;")) return;
    if (self->master_ >= 0 && self->options_.answersAtAll) {
      WriteSome(self->master_, std::string_view(bytes, size));
    }
  }
};

PtyTerminal::PtyTerminal(PtyOptions options) : options_(std::move(options)) {
  if (options_.workingDirectory.empty()) {
    scratch_.emplace();
    options_.workingDirectory = scratch_->path();
  }
  vterm_ = vterm_new(options_.rows, options_.columns);
  vterm_set_utf8(vterm_, options_.utf8 ? 1 : 0);
  vterm_output_set_callback(vterm_, &VTermHooks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &VTermHooks::setTermProp,
      .bell = &VTermHooks::bell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  if (options_.binary.empty()) return;

  // Everything the child needs is built before the fork: it only changes directory and execs.
  std::vector<std::string> env;
  auto overridden = [&](std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('='));
    // A developer's own printer, interpreter or terminal settings never change a result.
    for (std::string_view scrubbed :
         {"TERM", "COLORTERM", "CELBOX_LPT1", "COMSPEC", "SHELL", "TMUX", "TMUX_PANE", "STY"}) {
      if (name == scrubbed) return true;
    }
    return std::any_of(options_.environment.begin(), options_.environment.end(),
                       [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
  };
  for (char** e = environ; *e != nullptr; ++e) {
    if (!overridden(*e)) env.emplace_back(*e);
  }
  if (!options_.term.empty()) env.push_back("TERM=" + options_.term);
  for (const std::string& e : options_.environment) env.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = options_.arguments;
  args.insert(args.begin(), options_.binary);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  size.ws_xpixel = static_cast<unsigned short>(options_.columns * options_.cellPixelWidth);
  size.ws_ypixel = static_cast<unsigned short>(options_.rows * options_.cellPixelHeight);
  if (options_.controllingTerminal) {
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
  } else {
    // A session of its own with the pty on its standard descriptors, but not as its controlling
    // terminal (as a launcher that hands a program a tty may leave it): no hang-up signal comes.
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
      close(slave);
      close(master_);
    } else {
      close(slave);
    }
  }
  if (pid_ == 0) {
    for (int sig : options_.ignoredSignals) ::signal(sig, SIG_IGN);
    rlimit noCore{0, 0};  // a crash under test leaves no core file behind
    setrlimit(RLIMIT_CORE, &noCore);
    if (!options_.workingDirectory.empty() && chdir(options_.workingDirectory.c_str()) != 0) {
      // A path longer than the system takes in one piece is entered a part at a time.
      if (errno != ENAMETOOLONG) _exit(126);
      std::string& path = options_.workingDirectory;
      if (path.starts_with('/') && chdir("/") != 0) _exit(126);
      for (char* part = std::strtok(path.data(), "/"); part; part = std::strtok(nullptr, "/")) {
        if (chdir(part) != 0) _exit(126);
      }
    }
    if (options_.asJob) RunAsJob(argv.data(), envp.data());
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid_ > 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && !status_) {
    if (options_.asJob) kill(-programPid(), SIGKILL);
    kill(-pid_, SIGKILL);  // its whole process group: a shell or command it started goes too
    kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vterm_);
}

// While the program does not read, its output is still taken, so that neither side blocks the
// other; after a few seconds the rest is given up.
void PtyTerminal::send(std::string_view bytes) {
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (master_ >= 0 && !(bytes = WriteSome(master_, bytes)).empty()) {
    if (Clock::now() >= deadline || !pump(10)) return;
  }
}

void PtyTerminal::alt(char letter) {
  send(std::string("\x1b") + letter);
}

void PtyTerminal::fkey(int n) {
  static constexpr const char* kKeys[] = {"\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",
                                          "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
                                          "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~"};
  if (n >= 1 && n <= 12) send(kKeys[n - 1]);
}

void PtyTerminal::move(int column, int row, int heldButton) {
  int b = heldButton < 0 ? 35 : 32 + heldButton;
  send("\x1b[<" + std::to_string(b) + ";" + std::to_string(column) + ";" + std::to_string(row) +
       "M");
}

void PtyTerminal::press(int column, int row, int button) {
  send("\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
       std::to_string(row) + "M");
}

void PtyTerminal::release(int column, int row, int button) {
  send("\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
       std::to_string(row) + "m");
}

void PtyTerminal::click(int column, int row, int button) {
  press(column, row, button);
  release(column, row, button);
}

void PtyTerminal::drag(int fromColumn, int fromRow, int toColumn, int toRow, int button,
                       int stepMs) {
  move(fromColumn, fromRow);
  pump(stepMs);
  press(fromColumn, fromRow, button);
  pump(stepMs);
  int steps = std::max(std::abs(toColumn - fromColumn), std::abs(toRow - fromRow));
  for (int i = 1; i <= steps; ++i) {
    int column = fromColumn + (toColumn - fromColumn) * i / steps;
    int row = fromRow + (toRow - fromRow) * i / steps;
    move(column, row, button);
    pump(stepMs);
  }
  release(toColumn, toRow, button);
  pump(stepMs);
}

void PtyTerminal::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
  vterm_set_size(vterm_, rows, columns);
  options_.rows = rows;
  options_.columns = columns;
}

void PtyTerminal::signal(int sig) {
  if (pid_ > 0 && !status_) kill(programPid(), sig);
}

// An asJob program is the one child of the process started.
pid_t PtyTerminal::programPid() const {
  if (!options_.asJob || pid_ <= 0) return pid_;
  std::string path =
      "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children";
  for (int attempt = 0; attempt < 500; ++attempt) {
    pid_t child = 0;
    if (FILE* file = std::fopen(path.c_str(), "r")) {
      if (std::fscanf(file, "%d", &child) != 1) child = 0;
      std::fclose(file);
    }
    if (child > 0) return child;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return pid_;
}

bool PtyTerminal::programStopped() const {
  std::string path = "/proc/" + std::to_string(programPid()) + "/stat";
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  char line[512] = {};
  std::size_t n = std::fread(line, 1, sizeof line - 1, file);
  std::fclose(file);
  const char* end = std::strrchr(line, ')');  // after the name, which may hold anything
  return n > 0 && end != nullptr && end[1] == ' ' && end[2] == 'T';
}

void PtyTerminal::bringBack() {
  if (pid_ > 0 && !status_) kill(pid_, SIGUSR1);
}

void PtyTerminal::makeCooked() {
  termios modes{};
  if (master_ < 0 || tcgetattr(master_, &modes) != 0) return;
  modes.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
  modes.c_iflag |= ICRNL;
  modes.c_oflag |= OPOST;
  tcsetattr(master_, TCSANOW, &modes);
}

void PtyTerminal::stopOutput(bool stopped) {
  // Output flow belongs to the program's side of the pty: the master's own would be the input.
  const char* name = master_ >= 0 ? ptsname(master_) : nullptr;
  int side = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  if (side < 0) return;
  tcflow(side, stopped ? TCOOFF : TCOON);
  close(side);
}

void PtyTerminal::closeTerminal() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool PtyTerminal::pump(int timeoutMs) {
  if (master_ < 0) return false;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool got = false;
  while (true) {
    int wait =
        got ? 5
            : static_cast<int>(std::max<int64_t>(
                  0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                         .count()));
    pollfd p{master_, POLLIN, 0};
    int ready = ::poll(&p, 1, wait);
    if (ready <= 0) return true;
    char buffer[65536];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      feed(buffer, static_cast<std::size_t>(n));
      got = true;
      if (Clock::now() > deadline + std::chrono::seconds(1)) return true;  // a flood: yield
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      continue;
    } else {
      return false;  // EOF or EIO: the program closed its terminal
    }
  }
}

void PtyTerminal::feed(const char* bytes, std::size_t size) {
  output_.append(bytes, size);
  answerQueries();  // before the emulator answers the device-attributes query that follows
  vterm_input_write(vterm_, bytes, size);
}

void PtyTerminal::answerQueries() {
  auto modeReply = [](int mode, int reply) {
    return reply == 0 ? std::string()
                      : "\x1b[?" + std::to_string(mode) + ";" + std::to_string(reply) + "$y";
  };
  const struct {
    std::string_view query;
    std::string reply;  // empty: none
  } answers[] = {
      {"\x1b[?u", options_.answerKittyQuery ? "\x1b[?0u" : ""},
      {"\x1b[?1036$p", modeReply(1036, options_.altModeReply)},
      {"\x1b[?1016$p", modeReply(1016, options_.pixelMouseReply)},
  };
  std::size_t longest = 0;
  for (const auto& answer : answers) longest = std::max(longest, answer.query.size());
  while (true) {
    std::size_t first = std::string::npos;
    const std::string* reply = nullptr;
    std::size_t length = 0;
    for (const auto& answer : answers) {
      std::size_t at = output_.find(answer.query, scanned_);
      if (at < first) {
        first = at;
        reply = &answer.reply;
        length = answer.query.size();
      }
    }
    if (first == std::string::npos) break;
    if (!reply->empty()) send(*reply);
    scanned_ = first + length;
  }
  if (output_.size() >= longest) scanned_ = std::max(scanned_, output_.size() - (longest - 1));
}

bool PtyTerminal::waitFor(const std::function<bool()>& predicate, double timeoutSeconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (true) {
    if (predicate()) return true;
    if (Clock::now() >= deadline) return false;
    if (!pump(20)) {
      return predicate();  // nothing more will come
    }
  }
}

bool PtyTerminal::waitForText(int row, int column, std::string_view utf8, double timeoutSeconds) {
  std::u32string wanted = DecodeUtf8(utf8);
  return waitFor(
      [&] {
        for (std::size_t i = 0; i < wanted.size(); ++i) {
          if (codepoint(row, column + static_cast<int>(i)) != wanted[i]) return false;
        }
        return true;
      },
      timeoutSeconds);
}

void PtyTerminal::settle(int quietMs, double timeoutSeconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  auto quietSince = Clock::now();
  std::size_t seen = output_.size();
  while (Clock::now() < deadline) {
    if (!pump(10)) return;
    if (output_.size() != seen) {
      seen = output_.size();
      quietSince = Clock::now();
    } else if (Clock::now() - quietSince >= std::chrono::milliseconds(quietMs)) {
      return;
    }
  }
}

char32_t PtyTerminal::codepoint(int row, int column) const {
  if (row < 1 || row > options_.rows || column < 1 || column > options_.columns) return 0;
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

std::string PtyTerminal::rowText(int row) const {
  std::string out;
  for (int column = 1; column <= options_.columns; ++column) {
    AppendUtf8(out, codepoint(row, column));
  }
  return out;
}

std::string PtyTerminal::screenText() const {
  std::string out;
  for (int row = 1; row <= options_.rows; ++row) {
    std::string line = rowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

int PtyTerminal::foreground(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.attrs.reverse ? PcColourOf(cell.bg, 0) : PcColourOf(cell.fg, 7);
}

int PtyTerminal::background(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.attrs.reverse ? PcColourOf(cell.fg, 7) : PcColourOf(cell.bg, 0);
}

bool PtyTerminal::blink(int row, int column) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell.attrs.blink != 0;
}

int PtyTerminal::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row + 1;
}

int PtyTerminal::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col + 1;
}

bool PtyTerminal::cookedMode() const {
  termios modes{};
  if (master_ < 0 || tcgetattr(master_, &modes) != 0) return false;
  tcflag_t wanted = ECHO | ICANON | ISIG;
  return (modes.c_lflag & wanted) == wanted;
}

bool PtyTerminal::reap(bool block) {
  if (pid_ <= 0 || status_) return status_.has_value();
  int status = 0;
  rusage usage{};
  pid_t done = wait4(pid_, &status, block ? 0 : WNOHANG, &usage);
  if (done != pid_) return false;
  cpuSeconds_ = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

std::optional<int> PtyTerminal::waitExit(double timeoutSeconds) {
  auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  while (!reap(false)) {
    if (Clock::now() >= deadline) return std::nullopt;
    if (!pump(20)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pump(50);  // what the program wrote last, still in the pty
  return status_;
}

}  // namespace celbox::testing
