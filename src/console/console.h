// The PC colour text screen, keyboard and clock as the program sees them: eight pages of 25 x 80
// cells, a cursor per page, current colours, a key buffer fed by the keyboard hook, the time of
// day and Delay. Writes and reads are array stores and loads; the terminal is only updated when a
// frame is presented (before the program waits, and at most every 16 ms while it is busy).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace celbox {

class MouseDriver;

// ShiftStateByte bits.
namespace shift {
inline constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
inline constexpr uint8_t kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80;
}  // namespace shift

class Console {
 public:
  static constexpr int kPages = 8;
  static constexpr std::size_t kKeyBufferLimit = 4096;

  explicit Console(Host& host);

  // Wiring, done once by the program. The key taker sees every key-down event with the
  // ShiftStateByte as it was before the key acts and returns true when it takes the key (the
  // hot-key table); the service hook runs at the start of every console and mouse operation
  // (ServiceHotKeys).
  void attachMouse(MouseDriver* mouse) { mouse_ = mouse; }
  void setKeyTaker(std::function<bool(const KeyEvent&, uint8_t shiftState)> taker);
  void setServiceHook(std::function<void()> hook);

  // Pages, cursor and colours. Out-of-range arguments throw Failure(5), changing nothing.
  void SelectPages(int active, int visible);
  void SetCursor(int row, int column);
  void SetCursorColumn(int column);
  void SetCursorRow(int row);
  void HideCursor();
  void ShowCursor(int startLine, int stopLine);
  void SetColor(int foreground);
  void SetColors(int foreground, int background);
  void ClearScreen();

  // Writing. Byte strings of code page 437 codes.
  void WriteText(std::string_view text);
  void WriteLine(std::string_view text);
  void WriteNumberLine(int number);
  void WriteFormatted(std::string_view tmpl, std::initializer_list<int> values);
  void TabTo(int column);

  // Reading back; these change nothing.
  int ReadChar(int row, int column);
  int ReadAttribute(int row, int column);
  int CursorColumn();
  int CursorRow();

  // Keyboard and clock.
  std::string PollKey();
  float ClockSeconds();
  void Delay(double seconds);

  // The emulated ShiftStateByte (lock bits; the held-key bits of the last key).
  uint8_t ShiftStateByte() const { return shiftState_; }
  void ClearShiftStateBits(uint8_t bits) { shiftState_ &= static_cast<uint8_t>(~bits); }

  // The input pump: drains the host's pending events without waiting, feeding keys to the key
  // taker and the key buffer and mouse reports to the mouse driver. Called by every operation.
  void pump();
  // Called by the operations that read input (PollKey here, GetPointer, GetButtons and
  // GetPressCounts of the mouse): when neither input nor the visible screen has changed since the
  // previous such read, presents the frame and waits briefly for input, so that a polling loop
  // idles instead of burning a processor.
  void idleIfUnchanged();
  // Marks the visible picture as changed (the mouse driver calls it when the pointer moves).
  void touchVisible() { ++visibleGeneration_; }
  // Sends the current frame to the host if it changed since the last one sent.
  void present();
  Frame composeFrame() const;

  // Direct access for the program's own machinery and for tests.
  Host& host() { return host_; }
  const Cell& cellAt(int page, int row, int column) const {
    return pages_[page].cells[row - 1][column - 1];
  }
  int activePage() const { return active_; }
  int visiblePage() const { return visible_; }
  bool pagesSelected() const { return pagesSelected_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  uint8_t attribute() const { return attribute_; }
  int cursorRowRaw() const { return pages_[active_].cursorRow; }
  int cursorColumnRaw() const { return pages_[active_].cursorColumn; }  // may be 81
  bool cursorShown() const { return cursorShown_; }
  // Forgets all typed keys (the host took the terminal back from the command shell).
  void discardKeys() { keys_.clear(); }
  std::size_t pendingKeys() const { return keys_.size(); }

 private:
  struct Page {
    Cell cells[kRows][kColumns];
    int cursorRow = 1;
    int cursorColumn = 1;  // 1..81
  };

  void beginOperation();  // pump, then the service hook
  void put(int row, int column, Cell cell);
  void drawChar(uint8_t code);  // one character by the write rules, without the fit rule
  void newline();
  void scrollUp();
  void writeBytes(std::string_view text);  // the fit rule, then drawChar for each byte
  void handleKey(const KeyEvent& key);

  Host& host_;
  MouseDriver* mouse_ = nullptr;
  std::function<bool(const KeyEvent&, uint8_t)> keyTaker_;
  std::function<void()> serviceHook_;

  Page pages_[kPages];
  int active_ = 0;
  int visible_ = 0;
  bool pagesSelected_ = false;
  int foreground_ = 7;
  int background_ = 0;
  uint8_t attribute_ = 7;
  bool cursorShown_ = true;
  int cursorStart_ = 6;
  int cursorStop_ = 7;

  uint8_t shiftState_ = 0;
  std::deque<std::string> keys_;

  std::vector<InputEvent> events_;
  uint64_t visibleGeneration_ = 0;
  uint64_t presentedGeneration_ = ~uint64_t{0};
  uint64_t generationAtLastRead_ = ~uint64_t{0};
  uint64_t inputCount_ = 0;
  uint64_t inputCountAtLastRead_ = ~uint64_t{0};
  int64_t lastPresentMs_ = 0;
};

}  // namespace celbox
