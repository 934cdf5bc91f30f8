#include "window/window_host.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>
// The keyboard extension's header names a field "explicit", a word of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "base/failure.h"
#include "linux/clock.h"
#include "linux/end_request.h"
#include "linux/frame_text.h"
#include "linux/trace.h"
#include "window/pty_shell.h"

namespace celbox {

namespace {

constexpr int kAttentionMs = 1000;  // how long the bell asks for the user

std::function<void()> g_displayLost;

// The X server is gone: nothing more can be shown, so the drawing is kept from here.
[[noreturn]] void DisplayLost() {
  static constexpr char kNotice[] = "celbox: the connection to the display was lost\n";
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kNotice, sizeof kNotice - 1);
  if (g_displayLost) {
    try {
      g_displayLost();
    } catch (...) {
      // Nothing more to be done: the process ends below.
    }
  }
  _exit(1);
}

// The locale whose compose table the user's keys follow, by the variables that name it.
const char* ComposeLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return "C";
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Open(std::string& error, const Options& options) {
  std::optional<OpenedWindow> opened = OpenWindow(error, options);
  if (!opened) return nullptr;
  return std::unique_ptr<WindowHost>(new WindowHost(*std::move(opened)));
}

std::optional<WindowHost::OpenedWindow> WindowHost::OpenWindow(std::string& error,
                                                               const Options& options) {
  // The display is asked first and the font read while it answers. A font that cannot be read
  // is the first error.
  std::string displayError;
  std::unique_ptr<XWindow> x = XWindow::Connect(displayError);
  if (x) xcb_prefetch_extension_data(x->connection(), &xcb_xkb_id);
  std::string fontError;
  std::optional<VgaFont> font = VgaFont::Load(
      options.fontPath.empty() ? std::string(VgaFont::kDefaultPath) : options.fontPath, fontError);
  if (!font) {
    error = fontError;
    return std::nullopt;
  }
  if (!x) {
    error = displayError;
    return std::nullopt;
  }
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(x->connection(), &xcb_xkb_id);
  if (xkb == nullptr || !xkb->present) {
    error = x->broken() ? "cannot open a window: the display closed the connection"
                        : "cannot open a window: the display has no keyboard extension (XKB)";
    return std::nullopt;
  }
  if (!x->open(options.scale, kScreenWidth, kScreenHeight, error)) return std::nullopt;
  return OpenedWindow{*std::move(font), std::move(x)};
}

void WindowHost::OnDisplayLost(std::function<void()> lost) {
  g_displayLost = std::move(lost);
}

WindowHost::WindowHost(OpenedWindow opened)
    : font_(std::move(opened.font)),
      x_(std::move(opened.x)),
      painter_(font_, x_->screenPixels()) {
  layout_ = LayoutFor(x_->width(), x_->height());
  std::string error;
  signals_ = SignalPolicy::Install(nullptr, error);  // null: the signals keep their default action
}

WindowHost::~WindowHost() {
  if (x_) restore(false);
  signals_.reset();
}

// --- The keyboard.

// At the first key: the keymap takes the server some round trips, the compose table of the
// locale some milliseconds to read, and a window used with the mouse alone needs neither.
void WindowHost::setUpKeyboard() {
  xcb_connection_t* connection = x_->connection();
  uint16_t major = 0, minor = 0;
  uint8_t firstEvent = 0, firstError = 0;
  if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                   XKB_X11_MIN_MINOR_XKB_VERSION,
                                   XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor,
                                   &firstEvent, &firstError)) {
    checkConnection();
    return;  // too old a keyboard extension: the keys are not read
  }
  xkbEvent_ = firstEvent;
  keyboardDevice_ = xkb_x11_get_core_keyboard_device_id(connection);
  xkb_ = xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                        XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (xkb_ == nullptr || keyboardDevice_ < 0) return;
  // A key held down repeats as presses alone, without the releases between.
  xcb_discard_reply(connection,
                    xcb_xkb_per_client_flags(connection, static_cast<uint16_t>(keyboardDevice_),
                                             XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
                                             XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0,
                                             0, 0)
                        .sequence);
  // Told of another keymap, or of keys bound anew (as a program that types keys the keymap
  // lacks binds them for a moment).
  constexpr uint16_t kWanted =
      XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
  xcb_xkb_select_events(connection, static_cast<uint16_t>(keyboardDevice_), kWanted, 0, kWanted,
                        0xFFFF, 0xFFFF, nullptr);
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(xkb_, connection, keyboardDevice_,
                                                       XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) {
    checkConnection();
    return;
  }
  xkb_compose_table* compose =
      xkb_compose_table_new_from_locale(xkb_, ComposeLocale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
  keyboard_ = std::make_unique<Keyboard>(keymap, compose);
  xkb_compose_table_unref(compose);
  xkb_keymap_unref(keymap);
  keymapStale_ = false;
}

void WindowHost::refreshKeymap() {
  keymapStale_ = false;
  if (!keyboard_) return;
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(xkb_, x_->connection(), keyboardDevice_,
                                                       XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) {
    checkConnection();
    return;  // the keymap before stays
  }
  keyboard_->setKeymap(keymap);
  xkb_keymap_unref(keymap);
}

// --- Input and waiting.

void WindowHost::checkConnection() {
  if (x_ && x_->broken()) DisplayLost();
}

void WindowHost::pollInput(std::vector<InputEvent>& out, int waitMs) {
  // Until the first frame is out, a look that would not wait leaves the window's events queued:
  // they are read once it shows.
  if (waitMs == 0 && framesShown_ == 0) return;
  const Sink sink{&out, nullptr};
  std::size_t before = out.size();
  drain(sink);
  refresh();
  if (out.size() > before || waitMs == 0) return;
  const int64_t deadline = waitMs < 0 ? -1 : MonotonicNowMs() + waitMs;
  for (int64_t now = MonotonicNowMs(); deadline < 0 || now < deadline; now = MonotonicNowMs()) {
    int timeout = waitTimeout(now, deadline);
    bool woken = wait(timeout, -1);
    drain(sink);
    refresh();
    if (out.size() > before) return;
    if (!woken && deadline >= 0 && MonotonicNowMs() >= deadline) return;
  }
}

// Until the deadline (none: -1), the next blink phase when something on the screen blinks, or
// the end of the bell's call; -1 when none is due.
int WindowHost::waitTimeout(int64_t now, int64_t deadline) const {
  int64_t timeout = deadline < 0 ? -1 : std::max<int64_t>(deadline - now, 1);
  auto sooner = [&timeout](int64_t ms) {
    timeout = timeout < 0 ? ms : std::min(timeout, ms);
  };
  if (lastFrame_) {
    if (int blink = MsUntilBlinkTurns(*lastFrame_, now, lastFrame_->ice); blink >= 0) {
      sooner(blink);
    }
  }
  if (attentionUntil_ >= 0) sooner(std::max<int64_t>(attentionUntil_ - now, 1));
  return static_cast<int>(std::min<int64_t>(timeout, 1 << 30));
}

// Waits for the display, an end asked for, or the interpreter of F3 (`shellWake`, -1: none).
bool WindowHost::wait(int timeoutMs, int shellWake) {
  if (xcb_flush(x_->connection()) <= 0) checkConnection();
  pollfd ready[3] = {{xcb_get_file_descriptor(x_->connection()), POLLIN, 0},
                     {signals_ ? signals_->wakeDescriptor() : -1, POLLIN, 0},
                     {shellWake, POLLIN, 0}};
  int count = ::poll(ready, 3, timeoutMs);
  ++wakeUps_;
  if (count > 0 && (ready[1].revents & POLLIN)) signals_->drainWakes();
  if (count > 0 && (ready[2].revents & POLLIN)) {
    uint64_t woken = 0;
    [[maybe_unused]] ssize_t ignored = ::read(shellWake, &woken, sizeof woken);
  }
  return count != 0;
}

void WindowHost::drain(const Sink& sink) {
  // An end asked for by a signal ends the program from outside, as the terminal's does.
  if (PendingEndSignal() != 0) closed();
  while (xcb_generic_event_t* event = xcb_poll_for_event(x_->connection())) {
    struct Freed {
      xcb_generic_event_t* event;
      ~Freed() { std::free(event); }
    } freed{event};
    handle(*event, sink);
  }
  checkConnection();
  if (attentionUntil_ >= 0 && MonotonicNowMs() >= attentionUntil_) {
    attentionUntil_ = -1;
    x_->demandAttention(false);
  }
}

void WindowHost::handle(const xcb_generic_event_t& event, const Sink& sink) {
  // Sent by another client (a test, a tool that types) or by the server: the same to the window.
  const uint8_t type = event.response_type & 0x7F;
  const std::size_t first = sink.out ? sink.out->size() : 0;
  switch (type) {
    case 0:  // an error of a request that asked no answer: nothing of the window's depends on it
      return;
    case XCB_EXPOSE:
      if (reinterpret_cast<const xcb_expose_event_t&>(event).count == 0) renderDue_ = true;
      return;
    case XCB_CONFIGURE_NOTIFY: {
      const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      if (configure.window != x_->window()) return;
      if (configure.width != x_->width() || configure.height != x_->height()) {
        x_->resized(configure.width, configure.height);
        layout_ = LayoutFor(configure.width, configure.height);
        renderDue_ = true;
      }
      return;
    }
    case XCB_CLIENT_MESSAGE:
      // The window manager's close button asks the program to end.
      if (x_->isDeleteRequest(reinterpret_cast<const xcb_client_message_event_t&>(event))) {
        closed();
      }
      return;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
      focused_ = type == XCB_FOCUS_IN;
      return;
    case XCB_KEY_PRESS:
      keyPress(reinterpret_cast<const xcb_key_press_event_t&>(event), sink);
      break;
    case XCB_KEY_RELEASE:
      if (keyboard_) {
        keyboard_->release(reinterpret_cast<const xcb_key_release_event_t&>(event).detail);
      }
      return;
    case XCB_MOTION_NOTIFY: {
      const auto& motion = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
      pointerAt(motion.event_x, motion.event_y);
      if (sink.out) input_.motion(motion.state, motion.event_x, motion.event_y, layout_, *sink.out);
      break;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto& button = reinterpret_cast<const xcb_button_press_event_t&>(event);
      if (sink.out) {
        input_.button(type == XCB_BUTTON_PRESS, button.detail, button.state, button.event_x,
                      button.event_y, layout_, *sink.out);
      }
      break;
    }
    default:
      if (xkbEvent_ != 0 && type == xkbEvent_) {
        // The keyboard extension's events share one number; the kind is in the next byte.
        const uint8_t kind = reinterpret_cast<const uint8_t*>(&event)[1];
        if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY) {
          keymapStale_ = true;
        }
      }
      return;
  }
  if (sink.out) trace::Events("window", *sink.out, first);
}

void WindowHost::keyPress(const xcb_key_press_event_t& event, const Sink& sink) {
  if (!keyboardAsked_) {
    keyboardAsked_ = true;
    setUpKeyboard();
  }
  if (!keyboard_) return;
  // The keymap is read again before the next key, not at each change: a program that types a
  // key the keymap lacks binds it, sends it and unbinds it in a moment.
  if (keymapStale_) refreshKeymap();
  // The interpreter gets the keys as the system types them; the program, with its locks off.
  KeyStroke stroke = keyboard_->press(event.detail, event.state, sink.shell != nullptr);
  if (sink.shell) sink.shell->key(stroke);
  if (sink.out) input_.key(stroke, *sink.out);
}

void WindowHost::pointerAt(int x, int y) {
  // The program draws its own pointer on the screen; the system's shows only beside it.
  CellPosition cell = CellAt(layout_, x, y);
  bool onScreen = cell.column >= 1 && cell.column <= kColumns && cell.row >= 1 && cell.row <= kRows;
  if (onScreen != pointerHidden_) {
    x_->hidePointer(onScreen);
    pointerHidden_ = onScreen;
  }
}

void WindowHost::closed() {
  // Ended from outside: by a signal, or by the window closed, as a terminal's window closed under
  // the program hangs it up.
  int sig = PendingEndSignal();
  throw EndFromOutside{sig != 0 ? sig : SIGHUP};
}

// --- Display.

void WindowHost::present(const Frame& frame) {
  if (!lastFrame_ || !(*lastFrame_ == frame)) {
    lastFrame_ = frame;
    frameChanged_ = true;
  }
  refresh();
}

// Paints what changed, including a blink phase that turned, and shows it.
void WindowHost::refresh() {
  if (!lastFrame_ || !x_) return;
  BlinkPhase phase = BlinkPhaseAt(MonotonicNowMs());
  if (frameChanged_ || !(phase == paintedPhase_)) {
    bool changed = painter_.paint(*lastFrame_, phase, lastFrame_->ice);
    frameChanged_ = false;
    paintedPhase_ = phase;
    if (changed && !renderDue_) showChangedCells();
  }
  if (renderDue_) render();
  if (xcb_flush(x_->connection()) <= 0) checkConnection();
}

// The whole screen at the layout's scale; the server fills the rest of the window with black.
void WindowHost::render() {
  x_->draw(painter_.pixels(), {0, 0, kScreenWidth, kScreenHeight}, layout_);
  renderDue_ = false;
  ++framesShown_;

}

// Only the cells the painter drew again go to the window: a pointer move sends two cells and the
// status line's figures, not the screen.
void WindowHost::showChangedCells() {
  int count = 0;
  for (int row = 1; row <= kRows; ++row) {
    const ColumnSpan& span = painter_.changed()[row - 1];
    if (span.empty()) continue;
    x_->draw(painter_.pixels(),
             {(span.first - 1) * kGlyphWidth, (row - 1) * kGlyphHeight,
              (span.last - span.first + 1) * kGlyphWidth, kGlyphHeight},
             layout_);
    ++count;
  }
  if (count > 0) ++framesShown_;
}

void WindowHost::bell() {
  // The window asks for the user where it is not the one typed into; the call ends after a
  // moment, as a flash does.
  if (focused_ || !x_) return;
  x_->demandAttention(true);
  attentionUntil_ = MonotonicNowMs() + kAttentionMs;
}

// --- Clock.

double WindowHost::timeOfDay() {
  return LocalTimeOfDay();
}

int64_t WindowHost::monotonicMs() {
  return MonotonicNowMs();
}

CalendarDate WindowHost::today() {
  return LocalDate();
}

// --- The command shell.

void WindowHost::runShell(CommandShell& commandShell, const std::string& interpreter,
                          const std::vector<std::string>& env, const Frame&,
                          const std::vector<std::string>& written) {
  UniqueFd wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake) throw Failure(errno == ENOMEM ? 7 : 5);
  const int wakeFd = wake.get();
  // The interpreter's own screen is shown, not the shell page: it keeps what earlier runs left.
  PtyShell shell(commandShell, interpreter, env, shellScreen_, written, [wakeFd] {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wakeFd, &one, sizeof one);
  });
  present(shell.frame());
  // The keyboard belongs to the interpreter meanwhile, and the system pointer shows.
  input_.reset();
  if (keyboard_) keyboard_->reset();
  x_->hidePointer(false);
  pointerHidden_ = false;
  const Sink sink{nullptr, &shell};
  while (!shell.update()) {
    present(shell.frame());
    int blink = MsUntilBlinkTurns(*lastFrame_, MonotonicNowMs(), lastFrame_->ice);
    wait(blink >= 0 ? std::max(blink, 1) : -1, wakeFd);
    drain(sink);
    refresh();
  }
  shellScreen_ = shell.frame();
  present(shellScreen_);
  // Keys typed while the interpreter ended were meant for it: they go nowhere.
  drain(Sink{});
  if (keyboard_) keyboard_->reset();
  input_.reset();
}

void WindowHost::restore(bool keepLastFrame) {
  if (!x_) return;
  keyboard_.reset();
  if (xkb_ != nullptr) xkb_context_unref(xkb_);
  xkb_ = nullptr;
  painter_.keepPixels();  // what was shown stays readable
  x_.reset();
  if (keepLastFrame && lastFrame_) {
    // The program ended before its own screens: what it said stays readable on the terminal.
    std::fputs(FrameText(*lastFrame_, "\n").c_str(), stdout);
  }
}

}  // namespace celbox
