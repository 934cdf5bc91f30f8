#include "window/window_host.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/mman.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "linux/clock.h"
#include "linux/end_request.h"
#include "linux/frame_text.h"
#include "linux/trace.h"
#include "window/pty_shell.h"

namespace celbox {

namespace {

constexpr int kDefaultScale = 2;

std::function<void()> g_displayLost;

// Xlib's handler of a broken connection may not return: Xlib would end the process there.
extern "C" int OnXConnectionLost(void*) {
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

// SDL loads Xlib itself; the handler is set in that very library, which is only looked up.
void CatchLostX() {
  if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using Handler = int (*)(void*);
  auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set != nullptr) set(OnXConnectionLost);
  dlclose(xlib);  // SDL's own reference keeps it loaded
}

// Makes each missing directory of `path`, only for its owner; true when it ends a directory of
// this user that no one else may write to, as libX11 wants of a cache it trusts.
bool PrivateDirectory(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat status{};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == geteuid() && (status.st_mode & 0022) == 0;
}

// libX11 reads the compose table of the locale (which dead keys need) when an input method is
// opened: half a megabyte parsed a character at a time, about 10 ms. It keeps a parsed copy in a
// cache directory when it is given one; the program's own cache directory is given to it while
// the method opens, unless the user or the system has one (and never for root, whose cache
// libX11 refuses). The environment is given back after, for the shell of F3.
class ComposeCache {
 public:
  explicit ComposeCache(bool wanted) {
    struct stat status{};
    if (!wanted || std::getenv("XCOMPOSECACHE") != nullptr || geteuid() == 0 ||
        getuid() != geteuid() || getgid() != getegid() ||
        stat("/var/cache/libx11/compose", &status) == 0) {
      return;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && stat((std::string(home) + "/.compose-cache").c_str(), &status) == 0) {
      return;
    }
    std::string directory = ComposeCacheDirectory(std::getenv("XDG_CACHE_HOME"), home);
    if (directory.empty() || !PrivateDirectory(directory)) return;
    set_ = setenv("XCOMPOSECACHE", directory.c_str(), 1) == 0;
  }
  ~ComposeCache() {
    if (set_) unsetenv("XCOMPOSECACHE");
  }
  ComposeCache(const ComposeCache&) = delete;
  ComposeCache& operator=(const ComposeCache&) = delete;

 private:
  bool set_ = false;
};

// The window's pixels are fresh shared memory, whose pages the kernel zeroes at their first
// touch: some 3 ms for a window twice the screen. A thread of its own has them made while the
// window and the program start, instead of the first frame waiting for them.
std::thread PrefaultPixels(SDL_Surface* surface) {
  if (surface == nullptr || surface->pixels == nullptr) return {};
  const long page = sysconf(_SC_PAGESIZE);
  const auto begin =
      reinterpret_cast<uintptr_t>(surface->pixels) & ~static_cast<uintptr_t>(page - 1);
  const auto end = reinterpret_cast<uintptr_t>(surface->pixels) +
                   static_cast<std::size_t>(surface->pitch) * surface->h;
  try {
    return std::thread([begin, end] {
      // Only faults the pages in: what they hold is not changed.
      madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    });
  } catch (const std::system_error&) {
    return {};  // the first frame makes them
  }
}

// 2, unless the desktop has no room for the screen at twice its size.
int ChooseScale() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return kDefaultScale;
  int fits = std::min(usable.w / kScreenWidth, usable.h / kScreenHeight);
  return std::clamp(fits, 1, kDefaultScale);
}

}  // namespace

std::string ComposeCacheDirectory(const char* xdgCacheHome, const char* home) {
  // A relative XDG_CACHE_HOME is to be ignored, as the base directory rules say.
  if (xdgCacheHome != nullptr && xdgCacheHome[0] == '/') {
    return std::string(xdgCacheHome) + "/celbox/compose";
  }
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/celbox/compose";
  return "";
}

std::unique_ptr<WindowHost> WindowHost::Open(std::string& error, const Options& options) {
  std::optional<OpenedWindow> opened = OpenWindow(error, options);
  if (!opened) return nullptr;
  return std::unique_ptr<WindowHost>(new WindowHost(*std::move(opened)));
}

std::optional<WindowHost::OpenedWindow> WindowHost::OpenWindow(std::string& error,
                                                               const Options& options) {
  // The font is read and rasterised in a thread of its own while the window is made: beside
  // SDL's start where libX11 reads no compose table there, else once SDL has started (a thread
  // would make the C library lock each character libX11 reads of it, a fifth longer). A font
  // that cannot be read is the first error.
  std::optional<VgaFont> font;
  std::string fontError;
  auto readFont = [&font, &fontError, path = options.fontPath.empty()
                                                 ? std::string(VgaFont::kDefaultPath)
                                                 : options.fontPath] {
    font = VgaFont::Load(path, fontError);
  };
  std::thread fontReader;
  struct Joined {
    std::thread& thread;
    ~Joined() {
      if (thread.joinable()) thread.join();
    }
  } fontJoined{fontReader};
  bool fontStarted = false;
  auto startFont = [&] {
    try {
      fontReader = std::thread(readFont);
      fontStarted = true;
    } catch (const std::system_error&) {
      // No thread to spare: it is read when it is needed.
    }
  };
  auto fontRead = [&] {
    if (!fontStarted) readFont();
    fontStarted = true;
    if (fontReader.joinable()) fontReader.join();
    if (!font) error = fontError;
    return font.has_value();
  };
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (requested == nullptr && std::getenv("DISPLAY") == nullptr &&
      std::getenv("WAYLAND_DISPLAY") == nullptr) {
    if (fontRead()) {
      error = "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    }
    return std::nullopt;
  }
  constexpr const char* kNoDisplayAnswers =
      "cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY name none that answers)";
  // libwayland reaches a relative WAYLAND_DISPLAY (or its default) through XDG_RUNTIME_DIR only,
  // and says so on standard error where that is unset, before any message of ours: SDL is then
  // kept to X, which is all that can answer.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool waylandUnreachable = std::getenv("XDG_RUNTIME_DIR") == nullptr &&
                                  (wayland == nullptr || wayland[0] != '/');
  if (requested == nullptr && waylandUnreachable) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // The program's own way out answers the ending signals, not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window is drawn by the program's own painter into the window's surface. Left to itself,
  // SDL would first open a hidden OpenGL window to ask for the graphics vendor, and so load the
  // whole GL stack (a software rasteriser with a thread a core, where there is no GPU) only to
  // copy pixels.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a session bus SDL's input-method and screen-saver calls would have D-Bus start one
  // for this display (a daemon that outlives the window, and tens of milliseconds before the first
  // frame) only to find no input method on it. They are told there is none; the environment is
  // given back once the window is open, for the shell of F3.
  const bool noSessionBus = std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr;
  if (noSessionBus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  struct SessionBusBack {
    bool unset;
    ~SessionBusBack() {
      if (unset) unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
  } sessionBusBack{noSessionBus};
  int sdlStarted;
  bool composeDeferred;
  {
    // Where no input method of D-Bus can take the keys, the compose table waits for the window
    // to show (see x_compose.h).
    XCompose::Deferral deferral(noSessionBus);
    composeDeferred = deferral.deferred();
    if (composeDeferred) startFont();
    ComposeCache composeCache(!composeDeferred);
    sdlStarted = SDL_Init(SDL_INIT_VIDEO);
  }
  if (sdlStarted != 0) {
    if (fontRead()) {
      error = requested == nullptr && waylandUnreachable
                  ? kNoDisplayAnswers
                  : std::string("cannot open a window: ") + SDL_GetError();
    }
    return std::nullopt;
  }
  if (!fontStarted) startFont();
  // With no display SDL falls back to drawing into memory; only a test asks for that by name.
  std::string_view driver = SDL_GetCurrentVideoDriver();
  if (requested == nullptr && (driver == "offscreen" || driver == "dummy")) {
    if (fontRead()) error = kNoDisplayAnswers;
    SDL_Quit();
    return std::nullopt;
  }
  CatchLostX();
  int scale = options.scale > 0 ? options.scale : ChooseScale();
  SDL_Window* window =
      SDL_CreateWindow("CelBox", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window == nullptr || SDL_GetWindowSurface(window) == nullptr) {
    if (fontRead()) error = std::string("cannot open a window: ") + SDL_GetError();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return std::nullopt;
  }
  std::thread prefault = PrefaultPixels(SDL_GetWindowSurface(window));
  if (!fontRead()) {
    if (prefault.joinable()) prefault.join();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return std::nullopt;
  }
  return OpenedWindow{*std::move(font), window, composeDeferred, std::move(prefault)};
}

void WindowHost::OnDisplayLost(std::function<void()> lost) {
  g_displayLost = std::move(lost);
}

WindowHost::WindowHost(OpenedWindow opened)
    : font_(std::move(opened.font)),
      window_(opened.window),
      shellEvent_(SDL_RegisterEvents(1)),
      painter_(font_),
      prefault_(std::move(opened.prefault)),
      composeDue_(opened.composeDeferred) {
  // A copy only reads its source: the painter's pixels are not changed through it. XRGB, since
  // that is what an X server's window holds: the copy is then a plain scaled copy.
  screen_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(painter_.pixels()),
                                               kScreenWidth, kScreenHeight, 32, kScreenWidth * 4,
                                               SDL_PIXELFORMAT_RGB888);
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  layout_ = LayoutFor(width, height);
  SDL_StartTextInput();
  catchEndSignals();
}

void WindowHost::awaitPrefault() {
  if (prefault_.joinable()) prefault_.join();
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
  // Until the first frame is out, a look that would not wait leaves the window's events queued
  // (those of its mapping cost SDL round trips to the X server): they are read once it shows.
  if (waitMs == 0 && framesShown_ == 0) return;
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
    if (int blink = MsUntilBlinkTurns(*lastFrame_, now, lastFrame_->ice); blink >= 0) {
      timeout = timeout < 0 ? blink : std::min<int64_t>(timeout, blink);
    }
  }
  return static_cast<int>(std::min<int64_t>(timeout, 1 << 30));
}

void WindowHost::drain(std::vector<InputEvent>& out) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event, out);
  if (compose_) compose_->flush([&](const SDL_Event& typed) { take(typed, out); });
  const std::size_t first = out.size();
  input_.flush(out);
  trace::Events("window", out, first);
}

// Off the path to the first frame; it takes some 10 ms where libX11 keeps no parsed copy.
void WindowHost::openCompose() {
  composeDue_ = false;
  ComposeCache composeCache(true);
  compose_ = XCompose::Open(window_);
}

void WindowHost::handle(const SDL_Event& event, std::vector<InputEvent>& out) {
  if (compose_) {
    compose_->relay(event, [&](const SDL_Event& relayed) { take(relayed, out); });
  } else {
    take(event, out);
  }
}

void WindowHost::take(const SDL_Event& event, std::vector<InputEvent>& out) {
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
  const std::size_t first = out.size();
  input_.take(event, layout_, out);
  trace::Events("window", out, first);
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
    bool changed = painter_.paint(*lastFrame_, phase, lastFrame_->ice);
    frameChanged_ = false;
    paintedPhase_ = phase;
    if (changed && !renderDue_) showChangedCells();
  }
  if (renderDue_) render();
}

// The screen's pixels at the layout's scale; the window's own pixels in the form the painter
// keeps take a plain copy, which is several times quicker than SDL's general stretch. SDL's
// stretch clips where the screen does not fit (a window held smaller than the screen).
void WindowHost::copyToWindow(SDL_Surface* surface, const SDL_Rect& from, const SDL_Rect& to) {
  const bool plain = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                     surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  const bool inside =
      to.x >= 0 && to.y >= 0 && to.x + to.w <= surface->w && to.y + to.h <= surface->h;
  if (!plain || !inside || SDL_LockSurface(surface) != 0) {
    SDL_BlitScaled(screen_, &from, surface, const_cast<SDL_Rect*>(&to));
    return;
  }
  auto* corner = static_cast<unsigned char*>(surface->pixels) +
                 static_cast<std::ptrdiff_t>(to.y) * surface->pitch + to.x * 4;
  CopyScaled(painter_.pixels(), {from.x, from.y, from.w, from.h},
             reinterpret_cast<uint32_t*>(corner), surface->pitch, layout_.scale);
  SDL_UnlockSurface(surface);
}

// The whole window: black around the screen, the screen at its scale.
void WindowHost::render() {
  awaitPrefault();  // the surface may be replaced below, while the thread still works on it
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || screen_ == nullptr) return;
  SDL_Rect whole{layout_.x, layout_.y, kScreenWidth * layout_.scale, kScreenHeight * layout_.scale};
  // Only the margins are filled: the screen covers the rest.
  const SDL_Rect margins[] = {
      {0, 0, surface->w, whole.y},
      {0, whole.y + whole.h, surface->w, surface->h - whole.y - whole.h},
      {0, whole.y, whole.x, whole.h},
      {whole.x + whole.w, whole.y, surface->w - whole.x - whole.w, whole.h},
  };
  SDL_FillRects(surface, margins, 4, SDL_MapRGB(surface->format, 0, 0, 0));
  copyToWindow(surface, {0, 0, kScreenWidth, kScreenHeight}, whole);
  SDL_UpdateWindowSurface(window_);
  shownSize_ = {surface->w, surface->h};
  renderDue_ = false;
  ++framesShown_;
  // The smallest size waits for the first frame: SDL reads the window's hints back from the X
  // server first, a round trip. Then the compose table is read, before any key.
  if (framesShown_ == 1) SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
  if (composeDue_) openCompose();
}

// Only the cells the painter drew again go to the window: a pointer move sends two cells and the
// status line's figures, not the screen.
void WindowHost::showChangedCells() {
  awaitPrefault();
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || screen_ == nullptr) return;
  // A window resized a moment ago, its event still queued, has a new surface: laid out afresh and
  // shown whole.
  if (surface->w != shownSize_.first || surface->h != shownSize_.second) {
    layout_ = LayoutFor(surface->w, surface->h);
    renderDue_ = true;
    return;
  }
  SDL_Rect rects[kRows];
  int count = 0;
  const int scale = layout_.scale;
  for (int row = 1; row <= kRows; ++row) {
    const ColumnSpan& span = painter_.changed()[row - 1];
    if (span.empty()) continue;
    SDL_Rect from{(span.first - 1) * kGlyphWidth, (row - 1) * kGlyphHeight,
                  (span.last - span.first + 1) * kGlyphWidth, kGlyphHeight};
    SDL_Rect to{layout_.x + from.x * scale, layout_.y + from.y * scale, from.w * scale,
                from.h * scale};
    copyToWindow(surface, from, to);
    rects[count++] = to;
  }
  if (count > 0 && SDL_UpdateWindowSurfaceRects(window_, rects, count) != 0) {
    renderDue_ = true;  // the surface went stale meanwhile
    return;
  }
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
    int blink = MsUntilBlinkTurns(*lastFrame_, MonotonicNowMs(), lastFrame_->ice);
    bool got = (blink >= 0 ? SDL_WaitEventTimeout(&event, std::max(blink, 1))
                           : SDL_WaitEvent(&event)) != 0;
    ++wakeUps_;
    auto take = [this, &shell](const SDL_Event& taken) {
      if (windowEvent(taken)) return;
      if (taken.type == SDL_KEYDOWN) shell.key(taken.key);
      if (taken.type == SDL_TEXTINPUT) shell.text(taken.text.text);
    };
    while (got) {
      if (compose_) {
        compose_->relay(event, take);
      } else {
        take(event);
      }
      got = SDL_PollEvent(&event) != 0;
    }
    if (compose_) compose_->flush(take);
    shell.endOfKeys();
    refresh();
  }
  shellScreen_ = shell.frame();
  present(shellScreen_);
  // Keys typed while the interpreter ended were meant for it.
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  SDL_FlushEvent(SDL_SYSWMEVENT);
  if (compose_) compose_->forget();
  input_.reset();
}

void WindowHost::restore(bool keepLastFrame) {
  if (window_ == nullptr) return;
  awaitPrefault();
  stopQuitEvents();
  compose_.reset();  // on SDL's display, which goes below
  SDL_FreeSurface(screen_);
  screen_ = nullptr;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_Quit();
  if (keepLastFrame && lastFrame_) {
    // The program ended before its own screens: what it said stays readable on the terminal.
    std::fputs(FrameText(*lastFrame_, "\n").c_str(), stdout);
  }
}

}  // namespace celbox
