#include "window/pty_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <system_error>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/pc_colours.h"
#include "linux/frame_text.h"
#include "linux/shell.h"
#include "linux/write_all.h"
#include "window/frame_painter.h"

namespace celbox {

namespace {

constexpr const char* kTerminalType = "TERM=xterm-256color";  // what libvterm emulates
constexpr int kShellCursorFirst = 14, kShellCursorLast = 15;  // an underline
constexpr int kHangUpGraceMs = 1000;

int NearestPcColour(uint8_t red, uint8_t green, uint8_t blue) {
  int best = 0;
  long bestDistance = LONG_MAX;
  for (int i = 0; i < 16; ++i) {
    uint32_t c = kVgaRgb[i];
    long dr = red - static_cast<long>((c >> 16) & 0xFF);
    long dg = green - static_cast<long>((c >> 8) & 0xFF);
    long db = blue - static_cast<long>(c & 0xFF);
    long distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

int PcColourOf(const VTermScreen* screen, VTermColor colour, int fallback) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
  if (VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx < 16) {
    return kPcAnsiSwap[colour.indexed.idx & 7] + (colour.indexed.idx & 8);
  }
  vterm_screen_convert_color_to_rgb(screen, &colour);
  return NearestPcColour(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

VTermModifier ModifiersOf(uint8_t held) {
  int mod = VTERM_MOD_NONE;
  if (held & shift::kEitherShift) mod |= VTERM_MOD_SHIFT;
  if (held & shift::kAlt) mod |= VTERM_MOD_ALT;
  if (held & shift::kCtrl) mod |= VTERM_MOD_CTRL;
  return static_cast<VTermModifier>(mod);
}

// The keys a terminal sends sequences for, by their PC scan codes.
VTermKey SpecialKeyOf(PcKey key) {
  if (key.extended) {
    switch (key.scan) {
      case 0x1C:
        return VTERM_KEY_KP_ENTER;
      case 0x48:
        return VTERM_KEY_UP;
      case 0x50:
        return VTERM_KEY_DOWN;
      case 0x4B:
        return VTERM_KEY_LEFT;
      case 0x4D:
        return VTERM_KEY_RIGHT;
      case 0x52:
        return VTERM_KEY_INS;
      case 0x53:
        return VTERM_KEY_DEL;
      case 0x47:
        return VTERM_KEY_HOME;
      case 0x4F:
        return VTERM_KEY_END;
      case 0x49:
        return VTERM_KEY_PAGEUP;
      case 0x51:
        return VTERM_KEY_PAGEDOWN;
      default:
        return VTERM_KEY_NONE;
    }
  }
  switch (key.scan) {
    case scan::kEnter:
      return VTERM_KEY_ENTER;
    case scan::kTab:
      return VTERM_KEY_TAB;
    case scan::kBackspace:
      return VTERM_KEY_BACKSPACE;
    case scan::kEsc:
      return VTERM_KEY_ESCAPE;
    case 0x57:
      return static_cast<VTermKey>(VTERM_KEY_FUNCTION(11));
    case 0x58:
      return static_cast<VTermKey>(VTERM_KEY_FUNCTION(12));
    default:
      if (key.scan >= 0x3B && key.scan <= 0x44) {
        return static_cast<VTermKey>(VTERM_KEY_FUNCTION(key.scan - 0x3B + 1));
      }
      return VTERM_KEY_NONE;
  }
}

// The cursor and editing key of a number-pad key, for when Num Lock is off.
VTermKey PadCursorKeyOf(PcKey key) {
  if (key.extended) return VTERM_KEY_NONE;
  switch (key.scan) {
    case 0x4F:
      return VTERM_KEY_END;
    case 0x50:
      return VTERM_KEY_DOWN;
    case 0x51:
      return VTERM_KEY_PAGEDOWN;
    case 0x4B:
      return VTERM_KEY_LEFT;
    case 0x4D:
      return VTERM_KEY_RIGHT;
    case 0x47:
      return VTERM_KEY_HOME;
    case 0x48:
      return VTERM_KEY_UP;
    case 0x49:
      return VTERM_KEY_PAGEUP;
    case 0x52:
      return VTERM_KEY_INS;
    case 0x53:
      return VTERM_KEY_DEL;
    default:
      return VTERM_KEY_NONE;
  }
}

}  // namespace

struct PtyShellHooks {
  static void output(const char* bytes, std::size_t size, void* user) {
    static_cast<PtyShell*>(user)->send(bytes, size);
  }
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<PtyShell*>(user)->cursorVisible_ = value->boolean != 0;
    }
    return 1;
  }
};

void PtyShell::VTermFree::operator()(VTerm* vterm) const {
  vterm_free(vterm);
}

void PtyShell::Shared::notify() {
  std::lock_guard lock(mutex);
  if (woken || abandoned) return;
  woken = true;
  wake();
}

PtyShell::PtyShell(CommandShell& shell, const std::string& interpreter,
                   const std::vector<std::string>& env, const Frame& screen,
                   const std::vector<std::string>& written, std::function<void()> wake)
    : shared_(std::make_shared<Shared>()) {
  shared_->wake = std::move(wake);
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) throw ShellStartFailure(errno);
  master_.reset(master);
  shared_->slave.reset(slave);
  if (!MakePipe(stopRead_, stopWrite_, O_CLOEXEC)) throw ShellStartFailure(errno);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  vterm_.reset(vterm_new(kRows, kColumns));
  if (!vterm_) throw ShellStartFailure(ENOMEM);
  VTerm* vterm = vterm_.get();
  vterm_set_utf8(vterm, 1);
  vterm_output_set_callback(vterm, &PtyShellHooks::output, this);
  screen_ = vterm_obtain_screen(vterm);
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = &PtyShellHooks::setTermProp,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
  // The terminal starts with the text the last run left on it and the cursor where it was, then
  // the program's new lines, scrolling as a terminal does.
  std::string start;
  for (int row = 0; row < kRows; ++row) {
    std::string line;
    for (const Cell& cell : screen.cells[row]) line += Cp437Utf8(cell.ch);
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) start += "\x1b[" + std::to_string(row + 1) + "H" + line;
  }
  start +=
      "\x1b[" + std::to_string(screen.cursorRow) + ";" + std::to_string(screen.cursorColumn) + "H";
  start += ShellPageText(written);
  vterm_input_write(vterm, start.data(), start.size());

  // The interpreter learns which terminal it talks to.
  std::vector<std::string> childEnv;
  for (const std::string& entry : env) {
    if (!entry.starts_with("TERM=")) childEnv.push_back(entry);
  }
  childEnv.emplace_back(kTerminalType);
  try {
    reader_ = std::thread([this] { readOutput(); });
    // The run holds the state it touches itself: it may go on after this object has gone.
    runner_ = std::thread([shared = shared_, &shell, interpreter, childEnv = std::move(childEnv)] {
      std::exception_ptr failure;
      try {
        shell.run(interpreter, childEnv, shared->slave.get());
      } catch (...) {
        failure = std::current_exception();
      }
      {
        std::lock_guard lock(shared->mutex);
        shared->ended = true;
        shared->failure = failure;
      }
      shared->notify();
    });
  } catch (const std::system_error& error) {
    // No thread to be had: nothing has been started that would outlive the throw.
    stopReader();
    throw ShellStartFailure(error.code().value() == EAGAIN ? EAGAIN : ENOMEM);
  }
}

PtyShell::~PtyShell() {
  stopReader();
  // Closing the master side hangs the terminal up: the interpreter gets SIGHUP and ends.
  master_.reset();
  if (!runner_.joinable()) return;
  // One that ignores the hangup is left to itself rather than holding the program up; the
  // slave side stays open for it until its run ends.
  bool ended = false;
  for (int waited = 0; waited < kHangUpGraceMs && !ended; waited += 10) {
    {
      std::lock_guard lock(shared_->mutex);
      ended = shared_->ended;
    }
    if (!ended) usleep(10'000);
  }
  if (ended) {
    runner_.join();
    return;
  }
  {
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
  }
  runner_.detach();
}

void PtyShell::stopReader() {
  if (!reader_.joinable()) return;
  char byte = 1;
  static_cast<void>(write(stopWrite_.get(), &byte, 1) == 1);
  reader_.join();
}

// The reader thread: hands over what the interpreter writes.
void PtyShell::readOutput() {
  for (;;) {
    pollfd fds[2] = {{stopRead_.get(), POLLIN, 0}, {master_.get(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    if (fds[1].revents & (POLLERR | POLLNVAL)) return;
    takeOutput();
  }
}

// Reads what is there now and wakes the window to show it.
void PtyShell::takeOutput() {
  char buffer[4096];
  std::string got;
  for (;;) {
    ssize_t n = read(master_.get(), buffer, sizeof buffer);
    if (n > 0) {
      got.append(buffer, static_cast<std::size_t>(n));
      if (got.size() < 64 * 1024) continue;
    } else if (n < 0 && errno == EINTR) {
      continue;
    }
    break;
  }
  if (got.empty()) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->incoming += got;
  }
  shared_->notify();
}

bool PtyShell::update() {
  std::string got;
  bool ended;
  std::exception_ptr failure;
  {
    std::lock_guard lock(shared_->mutex);
    got.swap(shared_->incoming);
    ended = shared_->ended;
    failure = shared_->failure;
    shared_->woken = false;
  }
  if (!got.empty()) vterm_input_write(vterm_.get(), got.data(), got.size());
  if (ended && runner_.joinable()) {
    runner_.join();
    // The interpreter's last words, written just before it ended.
    stopReader();
    takeOutput();
    std::string rest;
    {
      std::lock_guard lock(shared_->mutex);
      rest.swap(shared_->incoming);
    }
    if (!rest.empty()) vterm_input_write(vterm_.get(), rest.data(), rest.size());
    if (failure) std::rethrow_exception(failure);
  }
  return ended;
}

Frame PtyShell::frame() const {
  Frame frame;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
      uint32_t character = cell.chars[0];
      int code = character == 0 || character == static_cast<uint32_t>(-1)
                     ? ' '
                     : UnicodeToCp437(static_cast<char32_t>(character));
      if (code < 0) code = '?';
      int foreground = PcColourOf(screen_, cell.fg, 7);
      int background = PcColourOf(screen_, cell.bg, 0);
      if (cell.attrs.bold && foreground < 8) foreground += 8;
      if (cell.attrs.reverse) std::swap(foreground, background);
      frame.cells[row][column] = {
          static_cast<uint8_t>(code),
          static_cast<uint8_t>((cell.attrs.blink ? 0x80 : 0) | (background & 7) << 4 | foreground)};
    }
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_.get()), &cursor);
  frame.cursorRow = std::clamp(cursor.row + 1, 1, kRows);
  frame.cursorColumn = std::clamp(cursor.col + 1, 1, kColumns);
  frame.cursorShown = cursorVisible_;
  frame.cursorStart = kShellCursorFirst;
  frame.cursorStop = kShellCursorLast;
  return frame;
}

void PtyShell::key(const KeyStroke& stroke) {
  if (stroke.modifier) return;
  VTermModifier mod = ModifiersOf(stroke.held);
  if (VTermKey special = SpecialKeyOf(stroke.pc); special != VTERM_KEY_NONE) {
    vterm_keyboard_key(vterm_.get(), special, mod);
    return;
  }
  if (VTermKey pad = PadCursorKeyOf(stroke.pc); pad != VTERM_KEY_NONE) {
    // The digit where the system's Num Lock typed one, else the cursor key it is then.
    if (stroke.text.empty()) {
      vterm_keyboard_key(vterm_.get(), pad, mod);
    } else {
      text(stroke.text);
    }
    return;
  }
  bool printable = stroke.name >= 32 && stroke.name < 127;
  if (printable && (mod & (VTERM_MOD_CTRL | VTERM_MOD_ALT))) {
    // Sent with its modifiers; the text the key also typed is not.
    uint32_t character = stroke.name;
    if ((mod & VTERM_MOD_SHIFT) && std::islower(static_cast<int>(character))) {
      character = static_cast<uint32_t>(std::toupper(static_cast<int>(character)));
    }
    vterm_keyboard_unichar(vterm_.get(), character,
                           static_cast<VTermModifier>(mod & ~VTERM_MOD_SHIFT));
    return;
  }
  text(stroke.text);
}

void PtyShell::text(std::string_view utf8) {
  // Typed text goes as it came: UTF-8, as the terminal is set up for it.
  if (!utf8.empty()) send(utf8.data(), utf8.size());
}

void PtyShell::send(const char* bytes, std::size_t size) {
  // An interpreter that reads nothing for long loses the keys rather than freezing the window.
  WriteAll(master_.get(), bytes, size, 100);
}

}  // namespace celbox
