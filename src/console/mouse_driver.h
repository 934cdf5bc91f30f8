// The mouse as the program sees it: a pointer on a 640 x 200 pixel grid (8 x 8 per cell), two
// buttons, press counts and a counted visibility level. Fed with the terminal's mouse reports by
// the console's input pump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ports/display.h"

namespace celbox {

class Console;

class MouseDriver {
 public:
  explicit MouseDriver(Console& console);

  int MouseReset();  // number of buttons, 0 when there is no mouse
  void ShowPointer();
  void HidePointer();
  std::pair<int, int> GetPointer();  // x, y in pixels
  void SetPointer(int x, int y);
  std::pair<int, int> GetPressCounts();  // left, right presses since the previous call
  std::pair<int, int> GetButtons();      // left, right: -1 held, 0 up
  void SetPointerLimits(int minX, int minY, int maxX, int maxY);

  // The middle button, which the two-button driver leaves out: where it was last pressed, in
  // pixels, since the previous call or the previous GetPressCounts (which discards every press
  // made before it).
  std::optional<std::pair<int, int>> TakeMiddlePress();
  // The wheel's steps since the previous call: rows (down positive) and columns (right positive).
  std::pair<int, int> TakeWheel();

  // The half of its cell the pointer was in at the last report: 0 upper, 1 lower. Where the
  // display cannot tell, the lower half is the one pointed at with Alt held.
  int PointerHalf() const { return half_; }

  // column = x / 8 + 1, row = y / 8 + 1, rounded half to even.
  static std::pair<int, int> PixelToCell(int x, int y);

  // Called by the console's input pump for every mouse report.
  void handleEvent(const MouseEvent& event);
  // Called by the console's key read and Delay: input was read that was not the buttons.
  void noticeInputRead();

  // For frame composition and tests.
  bool pointerShown() const { return level_ == 0; }
  int x() const { return x_; }
  int y() const { return y_; }
  int level() const { return level_; }

 private:
  static constexpr int kMaxX = 632, kMaxY = 192;

  // Brings a position onto the cell grid inside the limits.
  static int keepInside(int value, int low, int high);
  void moveTo(int x, int y);
  void press(int button);
  // The program has seen the press: a release that came meanwhile takes effect now.
  void noticeHeld(int button);
  void release(int button);
  void apply(const MouseEvent& event);
  // Applies the reports held back since a press at a cell the program had not yet read.
  void flushDeferred();
  // For GetButtons and GetPressCounts.
  void beforeButtonRead();
  void countRead();

  Console& console_;
  int x_ = 320;
  int y_ = 96;
  int minX_ = 0, minY_ = 0, maxX_ = kMaxX, maxY_ = kMaxY;
  int level_ = -1;
  bool held_[2] = {false, false};
  bool seenHeld_[2] = {false, false};  // GetButtons reported the press or GetPressCounts counted it
  bool releasePending_[2] = {false, false};  // released before any GetButtons saw it held
  // Reads of input other than the buttons since the release was held back. The first (the
  // drawing loop's GetPointer before its GetButtons) leaves the press for the button read; the
  // second settles the release, so a click that nobody read while a dialog waited for keys
  // cannot act later at whatever cell the pointer has reached.
  int readsSinceRelease_[2] = {0, 0};
  uint16_t presses_[2] = {0, 0};
  std::optional<std::pair<int, int>> middlePress_;
  int wheelRows_ = 0, wheelColumns_ = 0;  // steps not yet taken
  int half_ = 0;

  // A press that arrives at another cell than the one GetPointer last reported, between that
  // GetPointer and the button read that follows it, is held back with every report after it
  // until the next GetPointer; otherwise the click would act on the cell where the pointer was
  // before (a terminal may send the motion and the press together, or no motion before a press).
  // A caller that reads the buttons without asking for the position first gets them at once.
  static constexpr std::size_t kDeferLimit = 256;
  std::vector<MouseEvent> deferred_;
  bool pointerReadLast_ = false;  // GetPointer came after the last button read
  int deferredReads_ = 0;         // reads other than the buttons while reports were held back
  int reportedX_ = -1, reportedY_ = -1;
};

}  // namespace celbox
