// The PC colour text screen, keyboard and clock as the program sees them: eight pages of 25 x 80
// cells, a cursor per page, current colours, a key buffer fed by the keyboard hook, the time of
// day and Delay. Writes and reads are array stores and loads; the terminal is only updated when a
// frame is presented: before the program waits, and at most every 16 ms from the reads of input
// while it is busy.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"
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

  // The start of every console and mouse operation: the input pump, a frame when one is due,
  // then the service hook.
  void beginOperation();
  // The input pump: drains the host's pending events without waiting, feeding keys to the key
  // taker and the key buffer and mouse reports to the mouse driver. Called by every operation.
  void pump();
  // The operations that read input.
  enum class InputRead { Key, Pointer, Buttons, PressCounts };
  // Called by the operations that read input (PollKey here, GetPointer, GetButtons and
  // GetPressCounts of the mouse): when neither input nor the visible screen has changed since the
  // previous read of the same kind, presents the frame and waits briefly for input, so that a
  // polling loop idles instead of burning a processor, while a read made once after a loop (the
  // buttons after a click was counted) answers at once.
  void idleIfUnchanged(InputRead read);
  // Sends the current frame to the host if it changed since the last one sent.
  void present();
  // Presents when the picture has stayed changed, unpresented, for at least 16 ms of busy reads.
  void presentIfDue();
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
  void discardKeys() { keyCount_ = 0; }
  std::size_t pendingKeys() const { return keyCount_; }

 private:
  struct Page {
    Cell cells[kRows][kColumns];
    int cursorRow = 1;
    int cursorColumn = 1;     // 1..81
    uint64_t generation = 0;  // grows with every change of a cell's value
  };

  // Everything that decides what the user sees, compared cheaply instead of composing frames.
  struct View {
    int page = 0;
    uint64_t generation = 0;
    bool cursorShown = false;
    int cursorRow = 0, cursorColumn = 0, cursorStart = 0, cursorStop = 0;
    bool pointerShown = false;
    int pointerX = 0, pointerY = 0;
    friend bool operator==(const View&, const View&) = default;
  };
  View currentView() const;

  Page& page() { return pages_[active_]; }
  double readClock();  // an operation: the time of day in the host's own precision
  void put(int row, int column, Cell cell);
  void drawChar(uint8_t code);   // one code by the write rules, without the fit rule
  void drawGlyph(uint8_t code);  // stores the code at the cursor and advances
  void newline();
  void scrollUp();
  void blankRows(int first, int last);
  void writeBytes(std::string_view text);  // the fit rule, then drawChar for each byte
  void writeField(int value, int places);
  void dispatch();  // hands every event in events_ to the keyboard or the mouse driver
  void handleKey(const KeyEvent& key);
  void pushKey(TranslatedKey code);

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
  // The key buffer: a ring of fixed size, so a flood of keys drops keys instead of growing.
  std::array<TranslatedKey, kKeyBufferLimit> keys_{};
  std::size_t firstKey_ = 0;
  std::size_t keyCount_ = 0;

  std::vector<InputEvent> events_;
  bool presentedOnce_ = false;
  View presented_;
  uint64_t inputCount_ = 0;  // events dispatched so far
  struct LastRead {
    bool done = false;
    uint64_t inputCount = 0;
    View view;
  };
  std::array<LastRead, 4> lastReads_{};  // by InputRead
  int64_t changedSinceMs_ = -1;  // when a read first found the picture changed since the last frame
};

}  // namespace celbox
