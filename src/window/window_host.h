// The window display: the program in an SDL window of its own, the PC screen drawn with the VGA
// font, the keyboard with real scan codes and lock keys, the mouse in cells, the clock, and the
// command interpreter of F3 on a pseudo-terminal drawn on the screen.
#pragma once

#include <SDL.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "linux/signal_policy.h"
#include "ports/display.h"
#include "window/frame_painter.h"
#include "window/vga_font.h"
#include "window/window_input.h"
#include "window/x_compose.h"

namespace celbox {

// Where the window keeps libX11's parsed compose table: under XDG_CACHE_HOME, else under
// HOME/.cache; empty when neither names an absolute directory.
std::string ComposeCacheDirectory(const char* xdgCacheHome, const char* home);

class WindowHost : public Display {
 public:
  struct Options {
    std::string fontPath;  // empty: VgaFont::kDefaultPath
    int scale = 0;         // 0: 2, or 1 where the display is too small for 2
  };
  // What an open window is made of.
  struct OpenedWindow {
    VgaFont font;
    SDL_Window* window;
    bool composeDeferred = false;  // the compose table is to be read once the window shows
    std::thread prefault;          // makes the pages of the window's pixels
  };
  // Opens the window. Returns nothing, with the reason in `error`, when no window can be opened
  // or the font cannot be read.
  static std::optional<OpenedWindow> OpenWindow(std::string& error, const Options& options);
  static std::unique_ptr<WindowHost> Open(std::string& error, const Options& options);
  // The display went away under the window (its X server ended, the connection broke): `lost`
  // runs where that was found, uses nothing of SDL, and ends the process; should it return, the
  // process ends with status 1.
  static void OnDisplayLost(std::function<void()> lost);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void pollInput(std::vector<InputEvent>& out, int waitMs) override;
  double timeOfDay() override;
  int64_t monotonicMs() override;
  CalendarDate today() override;
  void present(const Frame& frame) override;
  void bell() override;
  int mouseButtons() override { return 2; }
  void runShell(CommandShell& shell, const std::string& interpreter,
                const std::vector<std::string>& env, const Frame& shellPage,
                const std::vector<std::string>& written) override;
  void restore(bool keepLastFrame) override;

  // What the window shows and how, for tests and measurements.
  const FramePainter& painter() const { return painter_; }
  const Layout& layout() const { return layout_; }
  SDL_Window* window() const { return window_; }
  int wakeUps() const { return wakeUps_; }          // waits that ended, by an event or a timeout
  int framesShown() const { return framesShown_; }  // frames put on the window

 protected:
  explicit WindowHost(OpenedWindow opened);
  // The window was closed: the program is ended from outside.
  virtual void closed();

 private:
  void handle(const SDL_Event& event, std::vector<InputEvent>& out);
  void take(const SDL_Event& event, std::vector<InputEvent>& out);
  void openCompose();
  void drain(std::vector<InputEvent>& out);
  bool windowEvent(const SDL_Event& event);  // true when it was one
  int waitTimeout(int64_t now, int64_t deadline) const;
  void refresh();
  void render();
  void showChangedCells();
  void copyToWindow(SDL_Surface* surface, const SDL_Rect& from, const SDL_Rect& to);
  void catchEndSignals();
  void stopQuitEvents();
  void awaitPrefault();

  VgaFont font_;
  SDL_Window* window_;
  SDL_Surface* screen_ = nullptr;  // the painter's pixels, as a surface to copy from
  std::pair<int, int> shownSize_;  // of the window's surface when it was last shown whole
  uint32_t shellEvent_;
  FramePainter painter_;
  Layout layout_;
  WindowInput input_;
  std::optional<Frame> lastFrame_;
  Frame shellScreen_{};  // the interpreter's screen as its last run left it
  bool frameChanged_ = false;
  bool renderDue_ = true;
  BlinkPhase paintedPhase_{};
  bool pointerHidden_ = false;
  int wakeUps_ = 0;
  int framesShown_ = 0;
  std::unique_ptr<SignalPolicy> signals_;
  std::thread signalThread_;  // turns an end asked for into a quit event
  std::atomic<bool> stopWaking_{false};
  std::thread prefault_;  // makes the window's pixels' pages before the first frame needs them
  bool composeDue_;                   // the compose table waits for the first frame
  std::unique_ptr<XCompose> compose_;  // dead keys and the Compose key, once read
};

}  // namespace celbox
