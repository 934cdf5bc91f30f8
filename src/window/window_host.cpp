#include "window/window_host.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "linux/clock.h"
#include "linux/end_request.h"
#include "linux/frame_text.h"
#include "window/pty_shell.h"

namespace celbox {

namespace {

constexpr int kDefaultScale = 2;

// 2, unless the desktop has no room for the screen at twice its size.
int ChooseScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return kDefaultScale;
  int fits = std::min(usable.w / kScreenWidth, usable.h / kScreenHeight);
  return std::clamp(fits, 1, kDefaultScale);
}

}  // namespace

std::unique_ptr<WindowHost> WindowHost::Open(std::string& error, const Options& options) {
  std::optional<Parts> parts = OpenParts(error, options);
  if (!parts) return nullptr;
  return std::unique_ptr<WindowHost>(new WindowHost(*std::move(parts)));
}

std::optional<WindowHost::Parts> WindowHost::OpenParts(std::string& error, const Options& options) {
  std::optional<VgaFont> font = VgaFont::Load(
      options.fontPath.empty() ? std::string(VgaFont::kDefaultPath) : options.fontPath, error);
  if (!font) return std::nullopt;
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    error = "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return std::nullopt;
  }
  // The program's own way out answers the ending signals, not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return std::nullopt;
  }
  // With no display SDL falls back to drawing into memory; only a test asks for that by name.
  std::string_view driver = SDL_GetCurrentVideoDriver();
  if (requested == nullptr && (driver == "offscreen" || driver == "dummy")) {
    SDL_Quit();
    error = "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY name none that answers)";
    return std::nullopt;
  }
  int scale = options.scale > 0 ? options.scale : ChooseScale();
  SDL_Window* window =
      SDL_CreateWindow("CelBox", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // whole pixels, never smoothed
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kScreenWidth, kScreenHeight)
               : nullptr;
  if (texture == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return std::nullopt;
  }
  SDL_SetWindowMinimumSize(window, kScreenWidth, kScreenHeight);
  return Parts{*std::move(font), window, renderer, texture};
}

WindowHost::WindowHost(Parts parts)
    : font_(std::move(parts.font)),
      window_(parts.window),
      renderer_(parts.renderer),
      texture_(parts.texture),
      shellEvent_(SDL_RegisterEvents(1)),
      painter_(font_) {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  layout_ = LayoutFor(width, height);
  SDL_StartTextInput();
  catchEndSignals();
}

// A signal handler may not touch SDL: a thread of the window's own waits for the policy's wake-up
// and puts a quit event on SDL's queue, which wakes the window's wait.
void WindowHost::catchEndSignals() {
  std::string error;
  signals_ = SignalPolicy::Install(nullptr, error);
  if (!signals_) return;  // the signals keep their default action
  try {
    signalThread_ = std::thread([this, wake = signals_->wakeDescriptor()] {
      for (;;) {
        pollfd ready{wake, POLLIN, 0};
        if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return;
        signals_->drainWakes();
        if (stopWaking_) return;
        if (PendingEndSignal() == 0) continue;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    });
  } catch (const std::system_error&) {
    // No thread: an end asked for is still seen by the file layer and the shell.
  }
}

// Before SDL goes; the handlers stay until the window object goes, so that the way out's last
// output is still watched by the fallback.
void WindowHost::stopQuitEvents() {
  if (!signalThread_.joinable()) return;
  stopWaking_ = true;
  WakeFromHandler();
  signalThread_.join();
}

WindowHost::~WindowHost() {
  if (window_ != nullptr) restore(false);
  signals_.reset();
}

// --- Input and waiting.

void WindowHost::pollInput(std::vector<InputEvent>& out, int waitMs) {
  std::size_t before = out.size();
  drain(out);
  refresh();
  if (out.size() > before || waitMs == 0) return;
  const int64_t deadline = waitMs < 0 ? -1 : MonotonicNowMs() + waitMs;
  for (int64_t now = MonotonicNowMs(); deadline < 0 || now < deadline; now = MonotonicNowMs()) {
    SDL_Event event;
    int timeout = waitTimeout(now, deadline);
    bool got = (timeout < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout)) != 0;
    ++wakeUps_;
    if (got) handle(event, out);
    drain(out);
    refresh();
    if (out.size() > before) return;
    // SDL's clock and ours may differ by a millisecond: a wait that ran to the deadline is over.
    if (!got && deadline >= 0 && now + timeout >= deadline) return;
  }
}

// Until the deadline (none: -1), or until the next blink phase when something on the screen
// blinks; -1 when neither is due.
int WindowHost::waitTimeout(int64_t now, int64_t deadline) const {
  int64_t timeout = deadline < 0 ? -1 : std::max<int64_t>(deadline - now, 1);
  if (lastFrame_) {
    if (int blink = MsUntilBlinkTurns(*lastFrame_, now); blink >= 0) {
      timeout = timeout < 0 ? blink : std::min<int64_t>(timeout, blink);
    }
  }
  return static_cast<int>(std::min<int64_t>(timeout, 1 << 30));
}

void WindowHost::drain(std::vector<InputEvent>& out) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event, out);
  input_.flush(out);
}

void WindowHost::handle(const SDL_Event& event, std::vector<InputEvent>& out) {
  if (windowEvent(event)) return;
  if (event.type == SDL_MOUSEMOTION) {
    // The program draws its own pointer on the screen; the system's shows only beside it.
    CellPosition cell = CellAt(layout_, event.motion.x, event.motion.y);
    bool onScreen =
        cell.column >= 1 && cell.column <= kColumns && cell.row >= 1 && cell.row <= kRows;
    if (onScreen != pointerHidden_) {
      SDL_ShowCursor(onScreen ? SDL_DISABLE : SDL_ENABLE);
      pointerHidden_ = onScreen;
    }
  }
  input_.take(event, layout_, out);
}

bool WindowHost::windowEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    closed();
    return true;
  }
  if (event.type != SDL_WINDOWEVENT) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      int width = 0, height = 0;
      SDL_GetWindowSize(window_, &width, &height);
      layout_ = LayoutFor(width, height);
      renderDue_ = true;
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
      renderDue_ = true;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      closed();
      break;
    default:
      break;
  }
  return true;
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
  if (!lastFrame_ || window_ == nullptr) return;
  BlinkPhase phase = BlinkPhaseAt(MonotonicNowMs());
  if (frameChanged_ || !(phase == paintedPhase_)) {
    if (painter_.paint(*lastFrame_, phase)) {
      SDL_UpdateTexture(texture_, nullptr, painter_.pixels(), kScreenWidth * 4);
      renderDue_ = true;
    }
    frameChanged_ = false;
    paintedPhase_ = phase;
  }
  if (renderDue_) render();
}

void WindowHost::render() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect screen{layout_.x, layout_.y, kScreenWidth * layout_.scale,
                  kScreenHeight * layout_.scale};
  SDL_RenderCopy(renderer_, texture_, nullptr, &screen);
  SDL_RenderPresent(renderer_);
  renderDue_ = false;
  ++framesShown_;
}

void WindowHost::bell() {
  SDL_FlashWindow(window_, SDL_FLASH_BRIEFLY);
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
  // The interpreter's own screen is shown, not the shell page: it keeps what earlier runs left.
  uint32_t wakeType = shellEvent_;
  PtyShell shell(commandShell, interpreter, env, shellScreen_, written, [wakeType] {
    SDL_Event wake{};
    wake.type = wakeType;
    SDL_PushEvent(&wake);
  });
  present(shell.frame());
  // The keyboard belongs to the interpreter meanwhile, and the system pointer shows.
  input_.reset();
  SDL_ShowCursor(SDL_ENABLE);
  pointerHidden_ = false;
  while (!shell.update()) {
    present(shell.frame());
    SDL_Event event;
    int blink = MsUntilBlinkTurns(*lastFrame_, MonotonicNowMs());
    bool got = (blink >= 0 ? SDL_WaitEventTimeout(&event, std::max(blink, 1))
                           : SDL_WaitEvent(&event)) != 0;
    ++wakeUps_;
    while (got) {
      if (!windowEvent(event)) {
        if (event.type == SDL_KEYDOWN) shell.key(event.key);
        if (event.type == SDL_TEXTINPUT) shell.text(event.text.text);
      }
      got = SDL_PollEvent(&event) != 0;
    }
    shell.endOfKeys();
    refresh();
  }
  shellScreen_ = shell.frame();
  present(shellScreen_);
  // Keys typed while the interpreter ended were meant for it.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  input_.reset();
}

void WindowHost::restore(bool keepLastFrame) {
  if (window_ == nullptr) return;
  stopQuitEvents();
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_Quit();
  if (keepLastFrame && lastFrame_) {
    // The program ended before its own screens: what it said stays readable on the terminal.
    std::fputs(FrameText(*lastFrame_, "\n").c_str(), stdout);
  }
}

}  // namespace celbox
