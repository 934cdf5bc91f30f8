// The command interpreter on a pseudo-terminal whose screen libvterm keeps, so that the window
// can show it as a page of the PC's text screen. Keys reach it as a terminal sends them.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "linux/unique_fd.h"
#include "ports/command_shell.h"
#include "ports/display.h"
#include "window/keyboard.h"

struct VTerm;
struct VTermScreen;

namespace celbox {

class PtyShell {
 public:
  // Runs `interpreter` through `shell` on a new terminal of 25 x 80 that first shows the text of
  // `screen` (the last run's) with the lines `written` below it at its cursor, as the terminal
  // host hands its terminal over. `wake` is called from another thread when the interpreter wrote
  // or ended, never once this object has gone. Throws Failure(7) when the terminal or its threads
  // cannot be made for want of memory, Failure(5) otherwise.
  PtyShell(CommandShell& shell, const std::string& interpreter, const std::vector<std::string>& env,
           const Frame& screen, const std::vector<std::string>& written,
           std::function<void()> wake);
  // An interpreter still running is hung up on, as a closed terminal would. One that ignores the
  // hang-up is left to itself, with its terminal.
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
  void key(const KeyStroke& stroke);
  void text(std::string_view utf8);

 private:
  friend struct PtyShellHooks;
  // What the threads hand over. Owned jointly: the runner may outlive this object.
  struct Shared {
    std::mutex mutex;
    std::string incoming;
    bool ended = false;
    bool woken = false;
    bool abandoned = false;  // the PtyShell has gone: there is no one left to wake
    std::exception_ptr failure;
    std::function<void()> wake;
    UniqueFd slave;  // the interpreter's side, open for as long as its run lasts
    // Wakes the window once until its next update(), unless it has gone. Holds the lock.
    void notify();
  };
  struct VTermFree {
    void operator()(VTerm* vterm) const;
  };

  void readOutput();
  void send(const char* bytes, std::size_t size);
  void takeOutput();
  void stopReader();

  UniqueFd master_;
  UniqueFd stopRead_;
  UniqueFd stopWrite_;
  std::shared_ptr<Shared> shared_;
  std::thread runner_;  // the shell's run, which waits for the interpreter
  std::thread reader_;

  std::unique_ptr<VTerm, VTermFree> vterm_;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
};

}  // namespace celbox
