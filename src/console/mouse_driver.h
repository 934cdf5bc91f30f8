// The mouse as the program sees it: a pointer on a 640 x 200 pixel grid (8 x 8 per cell), two
// buttons, press counts and a counted visibility level. Fed with the terminal's mouse reports by
// the console's input pump.
#pragma once

#include <utility>

#include "host/host.h"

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

  // column = x / 8 + 1, row = y / 8 + 1, rounded half to even.
  static std::pair<int, int> PixelToCell(int x, int y);

  // Called by the console's input pump for every mouse report.
  void handleEvent(const MouseEvent& event);

  // For frame composition and tests.
  bool pointerShown() const { return level_ == 0; }
  int x() const { return x_; }
  int y() const { return y_; }
  int level() const { return level_; }

 private:
  void clampToLimits();

  Console& console_;
  int x_ = 320;
  int y_ = 96;
  int minX_ = 0, minY_ = 0, maxX_ = 632, maxY_ = 192;
  int level_ = -1;
  bool held_[2] = {false, false};
  bool releasePending_[2] = {false, false};  // released before any GetButtons saw it held
  bool seenHeld_[2] = {false, false};
  int presses_[2] = {0, 0};
};

}  // namespace celbox
