// The PC colour text screen, keyboard and clock as the program sees them: eight pages of 25 x 80
// cells, a cursor per page, current colours, a key buffer fed by the keyboard hook, the time of
// day and Delay. Every operation first takes the input that has arrived and services the hot
// keys; the work itself is done by the text screen, the keyboard side and the frame pacer.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/frame_pacer.h"
#include "console/keyboard_side.h"
#include "console/text_screen.h"
#include "ports/display.h"

namespace celbox {

class MouseDriver;

class Console {
 public:
  static constexpr int kPages = TextScreen::kPages;
  static constexpr std::size_t kKeyBufferLimit = KeyboardSide::kKeyBufferLimit;

  explicit Console(Display& display);

  // Wiring, done once by the program. The key taker sees every key-down event with the
  // ShiftStateByte as it was before the key acts and returns true when it takes the key (the
  // hot-key table); the service hook runs at the start of every console and mouse operation
  // (the program's RunDueHotKeyHandler, the one place hot-key handlers run) and returns true
  // while a handler is still due, so that no wait for input begins before the next operation
  // has run it.
  void attachMouse(MouseDriver* mouse);
  void setKeyTaker(std::function<bool(const KeyEvent&, uint8_t shiftState)> taker) {
    keyboard_.setKeyTaker(std::move(taker));
  }
  void setServiceHook(std::function<bool()> hook) { serviceHook_ = std::move(hook); }
  // See TextScreen: told of the rows of a page that writes may have changed.
  void setRowsChanged(TextScreen::RowsChanged hook) { screen_.setRowsChanged(std::move(hook)); }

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
  float ClockSeconds() { return keyboard_.ClockSeconds(); }
  void Delay(double seconds) { keyboard_.Delay(seconds); }

  // For its lifetime the program takes typed text (text mode, a name being typed): a key that
  // is both a character and an Alt key is the character there, and the Alt key everywhere else.
  class TakingText {
   public:
    explicit TakingText(Console& console) : keyboard_(console.keyboard_) {
      keyboard_.beginTakingText();
    }
    ~TakingText() { keyboard_.endTakingText(); }
    TakingText(const TakingText&) = delete;
    TakingText& operator=(const TakingText&) = delete;

   private:
    KeyboardSide& keyboard_;
  };

  // The emulated ShiftStateByte (lock bits; the held-key bits of the last key).
  uint8_t ShiftStateByte() const { return keyboard_.shiftState(); }
  void ClearShiftStateBits(uint8_t bits) { keyboard_.clearShiftStateBits(bits); }

  // The start of every console and mouse operation: the input pump, then the service hook.
  void beginOperation();
  void ringBell();
  // The input pump: takes the host's pending events without waiting, feeding keys to the key
  // taker and the key buffer and mouse reports to the mouse driver. Called by every operation.
  void pump() { keyboard_.takeInput(0); }
  using InputRead = FramePacer::InputRead;
  // See FramePacer: called by the operations that read input (PollKey here, GetPointer,
  // GetButtons and GetPressCounts of the mouse).
  void idleIfUnchanged(InputRead read) { pacer_.idleIfUnchanged(read, serviceDue_); }
  // Sends the current frame to the host if it changed since the last one sent.
  void present() { pacer_.present(); }
  // Presents when the picture has stayed changed, unpresented, for at least 16 ms of busy reads.
  void presentIfDue() { pacer_.presentIfDue(); }
  Frame composeFrame() const { return pacer_.composeFrame(); }
  // How the screen shows bit 7 of an attribute: blink (the PC's start-up mode), or with iCE
  // colours a bright background. The attribute bytes stay as written either way.
  void setIceColours(bool ice) { pacer_.setIceColours(ice); }
  bool iceColours() const { return pacer_.iceColours(); }
  void setLooks(std::optional<std::array<uint32_t, 16>> palette,
                std::shared_ptr<const ScreenFont> font) {
    pacer_.setLooks(palette, std::move(font));
  }

  // The service hook said a handler is still due: a wait now would hold it up.
  bool serviceDue() const { return serviceDue_; }

  // Direct access for the program's own machinery and for tests.
  Display& display() { return display_; }
  const Cell& cellAt(int page, int row, int column) const {
    return screen_.cellAt(page, row, column);
  }
  // Puts a cell back as it was (undo): a plain store, no write rules, no hot keys.
  void storeCell(int page, int row, int column, Cell cell) {
    screen_.storeCell(page, row, column, cell);
  }
  // See TextScreen: what was written on a page since the last call.
  std::vector<std::string> takeWritten(int page) { return screen_.takeWritten(page); }
  int activePage() const { return screen_.activePage(); }
  int visiblePage() const { return screen_.visiblePage(); }
  bool pagesSelected() const { return screen_.pagesSelected(); }
  int foreground() const { return screen_.foreground(); }
  int background() const { return screen_.background(); }
  uint8_t attribute() const { return screen_.attribute(); }
  int cursorRowRaw() const { return screen_.cursorRowRaw(); }
  int cursorColumnRaw() const { return screen_.cursorColumnRaw(); }  // may be 81
  bool cursorShown() const { return screen_.cursorShown(); }
  // Forgets every key still waiting in the key buffer, so that only a key typed from now on
  // answers (the failure report's "Hit any key").
  void discardKeys() { keyboard_.discardKeys(); }
  // With `limited`, code 7 written as text rings the bell at most once per frame (a retrieve of
  // a file full of them); otherwise each one rings.
  void limitBellsToOnePerFrame(bool limited) { oneBellPerFrame_ = limited; }
  std::size_t pendingKeys() const { return keyboard_.pendingKeys(); }
  // Keys that reached the key buffer so far in the run.
  uint64_t keysTyped() const { return keyboard_.keysTyped(); }
  // Drops the waiting keys that came before the first `count` keys typed in the run.
  void dropKeysTypedBefore(uint64_t count) { keyboard_.dropKeysTypedBefore(count); }

 private:
  Display& display_;
  TextScreen screen_;
  KeyboardSide keyboard_;
  FramePacer pacer_;
  std::function<bool()> serviceHook_;
  bool serviceDue_ = false;  // what the service hook said last
  bool oneBellPerFrame_ = false;
  uint64_t bellFrame_ = ~uint64_t{0};  // the frame count when the bell last rang
};

}  // namespace celbox
