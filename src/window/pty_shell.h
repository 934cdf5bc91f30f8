// The command interpreter on a pseudo-terminal whose screen libvterm keeps, so that the window
// can show it as a page of the PC's text screen. Keys reach it as a terminal sends them.
#pragma once

#include <SDL.h>

#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ports/command_shell.h"
#include "ports/display.h"

struct VTerm;
struct VTermScreen;

namespace celbox {

class PtyShell {
 public:
  // Runs `interpreter` through `shell` on a new terminal of 25 x 80 that first shows the text of
  // `screen` (the last run's) with the lines `written` below it at its cursor, as the terminal
  // host hands its terminal over. `wake` is called from another thread when the interpreter wrote
  // or ended. Throws Failure(7) when the terminal cannot be made for want of memory, Failure(5)
  // otherwise.
  PtyShell(CommandShell& shell, const std::string& interpreter, const std::vector<std::string>& env,
           const Frame& screen, const std::vector<std::string>& written,
           std::function<void()> wake);
  // An interpreter still running is hung up on, as a closed terminal would.
  ~PtyShell();
  PtyShell(const PtyShell&) = delete;
  PtyShell& operator=(const PtyShell&) = delete;

  // Takes in what the interpreter wrote; returns whether it has ended. Once it has, rethrows
  // what the shell threw (the interpreter could not be started).
  bool update();
  // Its screen: code page 437 glyphs ("?" where there is none), the PC's colours, the cursor
  // as an underline.
  Frame frame() const;

  // Keyboard input, sent on as a terminal sends it.
  void key(const SDL_KeyboardEvent& event);
  void text(const char* utf8);
  // A batch of events ends: a number-pad key that typed no digit (Num Lock off) goes as the
  // cursor key it is then.
  void endOfKeys();

 private:
  friend struct PtyShellHooks;
  void readOutput();
  void send(const char* bytes, std::size_t size);
  void takeOutput();
  void stopReader();

  int master_ = -1;
  int slave_ = -1;
  int stop_[2] = {-1, -1};
  std::function<void()> wake_;
  std::thread runner_;  // the shell's run, which waits for the interpreter
  std::thread reader_;

  std::mutex mutex_;  // guards what the two threads hand over
  std::string incoming_;
  bool ended_ = false;
  bool woken_ = false;
  std::exception_ptr failure_;

  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  bool skipText_ = false;  // the text event of a key already sent with Ctrl or Alt
  int padKey_ = 0;         // a VTermKey waiting for the digit it may type instead
  int padModifiers_ = 0;
  bool joined_ = false;
};

}  // namespace celbox
