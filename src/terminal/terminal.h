// The terminal on standard input and output: raw mode, the alternate screen, mouse reporting,
// bracketed paste and the kitty keyboard flags, and their undoing on every way out — a normal
// end, and, through the hook it gives the signal policy, an end from outside that takes too long
// and a crash (restored with async-signal-safe writes); a stop from outside gives it back until
// the program continues, and a continue takes it again. A window resize is reported through the
// policy's wake descriptor, so it wakes the input wait.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "linux/signal_policy.h"
#include "terminal/terminal_modes.h"
#include "ports/display.h"

namespace celbox {

class Terminal {
 public:
  // Takes over the terminal: null, with the reason in `error`, when standard input or output is
  // not a terminal. Asks whether the terminal speaks the kitty keyboard protocol and how its Alt
  // keys are set, and waits for no answer: they come later with the input, and the reader of the
  // input hands them on with the two calls below.
  static std::unique_ptr<Terminal> Open(std::string& error);
  // The checks of Open() alone: false, with the reason, where it would refuse.
  static bool There(std::string& error);
  // The terminal speaks the kitty keyboard protocol: the flags are pushed, and popped at the end.
  void startKittyKeyboard();
  bool kittyKeyboard() const { return modes_.kittyKeyboard; }
  // The terminal reported its Alt keys' Esc mode (1 set, 2 reset): the end puts it back so.
  void altModeReported(int reply);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Gives the terminal to another program (the command shell) and takes it back afterwards;
  // input typed meanwhile is discarded.
  void handOver();
  void takeBack() noexcept;
  // Gives the terminal back as found at start, for good, then writes `epilogue` on the normal
  // screen; later output is dropped.
  void restore(std::string_view epilogue = {});
  bool restored() const { return restored_; }

  void write(std::string_view bytes);
  // Reads what has arrived without waiting; 0 when nothing has.
  std::size_t read(char* buffer, std::size_t size);
  // Waits up to `timeoutMs` (-1: with no limit) until input arrives, the window is resized, a
  // signal asks the program to end or the terminal goes away.
  void wait(int timeoutMs);
  // The terminal has gone away (hung up, closed, unreadable): nothing more comes from it.
  bool gone() const { return gone_; }
  // True once after each resize.
  bool takeResize();
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // A cell's size in pixels, where the terminal tells the window's (0 where it does not).
  int cellPixelWidth() const { return cellPixelWidth_; }
  int cellPixelHeight() const { return cellPixelHeight_; }

 private:
  Terminal(int inputFd, int outputFd, const termios& saved, std::unique_ptr<SignalPolicy> signals);
  void enterRawMode();
  void sendTakeOver();
  void publishSequences();
  void readSize();

  int input_;
  int output_;
  termios saved_;
  std::unique_ptr<SignalPolicy> signals_;  // the end request's handlers, with this one's hook
  TerminalModeState modes_;
  bool handedOver_ = false;
  bool restored_ = false;
  bool gone_ = false;
  bool saidReady_ = false;  // the last wait() found input to read
  int rows_ = 25;
  int columns_ = 80;
  int cellPixelWidth_ = 0;
  int cellPixelHeight_ = 0;
};

}  // namespace celbox
