// The window display: the program in an X window of its own, the PC screen drawn with the VGA
// font, the keyboard with real scan codes and lock keys, the mouse in cells, the clock, and the
// command interpreter of F3 on a pseudo-terminal drawn on the screen.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/signal_policy.h"
#include "linux/unique_fd.h"
#include "ports/display.h"
#include "window/frame_painter.h"
#include "window/keyboard.h"
#include "window/vga_font.h"
#include "window/window_input.h"
#include "window/x_window.h"

struct xkb_context;

namespace celbox {

class PtyShell;

class WindowHost : public Display {
 public:
  struct Options {
    std::string fontPath;  // empty: VgaFont::kDefaultPath
    int scale = 0;         // 0: 2, or 1 where the display is too small for 2
  };
  // What an open window is made of.
  struct OpenedWindow {
    VgaFont font;
    std::unique_ptr<XWindow> x;
  };
  // Opens the window. Returns nothing, with the reason in `error`, when no window can be opened
  // or the font cannot be read.
  static std::optional<OpenedWindow> OpenWindow(std::string& error, const Options& options);
  static std::unique_ptr<WindowHost> Open(std::string& error, const Options& options);
  // The display went away under the window (its X server ended, the connection broke): `lost`
  // runs where that was found, and ends the process; should it return, the process ends with
  // status 1.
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
  XWindow* window() const { return x_.get(); }
  bool pointerHidden() const { return pointerHidden_; }
  int wakeUps() const { return wakeUps_; }          // waits that ended, by an event or a timeout
  int framesShown() const { return framesShown_; }  // frames put on the window

 protected:
  explicit WindowHost(OpenedWindow opened);
  // The window was closed: the program is ended from outside.
  virtual void closed();

 private:
  // Where the keys of an event go: the program's input, or the interpreter of F3.
  struct Sink {
    std::vector<InputEvent>* out = nullptr;
    PtyShell* shell = nullptr;
  };
  void handle(const xcb_generic_event_t& event, const Sink& sink);
  void keyPress(const xcb_key_press_event_t& event, const Sink& sink);
  void pointerAt(int x, int y);
  void drain(const Sink& sink);
  bool wait(int timeoutMs, int shellWake);  // false: the time ran out
  int waitTimeout(int64_t now, int64_t deadline) const;
  void refresh();
  void render();
  void showChangedCells();
  void setUpKeyboard();
  void refreshKeymap();
  void checkConnection();

  VgaFont font_;
  std::unique_ptr<XWindow> x_;
  FramePainter painter_;
  Layout layout_;
  WindowInput input_;
  std::optional<Frame> lastFrame_;
  Frame shellScreen_{};  // the interpreter's screen as its last run left it
  bool frameChanged_ = false;
  bool renderDue_ = true;
  BlinkPhase paintedPhase_{};
  bool pointerHidden_ = false;
  bool focused_ = false;
  int64_t attentionUntil_ = -1;  // when the bell's call for attention ends
  int wakeUps_ = 0;
  int framesShown_ = 0;
  std::unique_ptr<SignalPolicy> signals_;
  // The keyboard, set up at the first key.
  bool keyboardAsked_ = false;
  xkb_context* xkb_ = nullptr;
  int32_t keyboardDevice_ = -1;
  uint8_t xkbEvent_ = 0;  // the first event number of the keyboard extension
  bool keymapStale_ = false;
  std::unique_ptr<Keyboard> keyboard_;
};

}  // namespace celbox
