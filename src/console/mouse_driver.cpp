#include "console/mouse_driver.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"

namespace celbox {

namespace {

constexpr int kCell = 8;  // pixels per text cell, both ways

// Press and release reports name the buttons 0 left, 1 middle, 2 right; the driver keeps left
// and right only.
constexpr int kMiddleButton = 1;

int ButtonIndex(int button) {
  return button == 0 ? 0 : button == 2 ? 1 : -1;
}

}  // namespace

MouseDriver::MouseDriver(Console& console) : console_(console) {}

int MouseDriver::MouseReset() {
  console_.beginOperation();
  level_ = -1;
  minX_ = 0;
  minY_ = 0;
  maxX_ = kMaxX;
  maxY_ = kMaxY;
  x_ = 320;
  y_ = 96;
  presses_[0] = presses_[1] = 0;
  middlePress_.reset();
  return console_.display().mouseButtons();
}

void MouseDriver::ShowPointer() {
  console_.beginOperation();
  level_ = std::min(level_ + 1, 0);
}

void MouseDriver::HidePointer() {
  console_.beginOperation();
  if (level_ > INT16_MIN) --level_;  // a 16-bit level
}

std::pair<int, int> MouseDriver::GetPointer() {
  console_.beginOperation();
  console_.idleIfUnchanged(Console::InputRead::Pointer);
  flushDeferred();
  countRead();
  pointerReadLast_ = true;
  reportedX_ = x_;
  reportedY_ = y_;
  return {x_, y_};
}

void MouseDriver::SetPointer(int x, int y) {
  console_.beginOperation();
  moveTo(x, y);
}

std::pair<int, int> MouseDriver::GetPressCounts() {
  console_.beginOperation();
  console_.idleIfUnchanged(Console::InputRead::PressCounts);
  beforeButtonRead();
  std::pair<int, int> counts{presses_[0], presses_[1]};
  for (int b = 0; b < 2; ++b) {
    // A counted press has been seen: a click picked up here must not linger as a held button
    // for the drawing loop's next GetButtons.
    if (presses_[b] != 0 && held_[b]) noticeHeld(b);
    presses_[b] = 0;
  }
  middlePress_.reset();
  return counts;
}

std::pair<int, int> MouseDriver::GetButtons() {
  console_.beginOperation();
  console_.idleIfUnchanged(Console::InputRead::Buttons);
  beforeButtonRead();
  std::pair<int, int> state{held_[0] ? -1 : 0, held_[1] ? -1 : 0};
  for (int b = 0; b < 2; ++b) {
    if (held_[b]) noticeHeld(b);
  }
  return state;
}

std::optional<std::pair<int, int>> MouseDriver::TakeMiddlePress() {
  console_.beginOperation();
  std::optional<std::pair<int, int>> press;
  press.swap(middlePress_);
  return press;
}

void MouseDriver::SetPointerLimits(int minX, int minY, int maxX, int maxY) {
  console_.beginOperation();
  // The driver takes the two values of a pair in either order and keeps them on the grid.
  minX_ = std::clamp(std::min(minX, maxX), 0, kMaxX);
  maxX_ = std::clamp(std::max(minX, maxX), 0, kMaxX);
  minY_ = std::clamp(std::min(minY, maxY), 0, kMaxY);
  maxY_ = std::clamp(std::max(minY, maxY), 0, kMaxY);
  moveTo(x_, y_);
}

std::pair<int, int> MouseDriver::TakeWheel() {
  console_.beginOperation();
  const std::pair<int, int> steps{wheelRows_, wheelColumns_};
  wheelRows_ = wheelColumns_ = 0;
  return steps;
}

std::pair<int, int> MouseDriver::PixelToCell(int x, int y) {
  return {static_cast<int>(std::nearbyint(x / 8.0 + 1)),
          static_cast<int>(std::nearbyint(y / 8.0 + 1))};
}

void MouseDriver::handleEvent(const MouseEvent& event) {
  bool holdBack =
      !deferred_.empty() || (pointerReadLast_ && event.kind == MouseEvent::Kind::Press &&
                             ButtonIndex(event.button) >= 0 &&
                             (keepInside((event.column - 1) * kCell, minX_, maxX_) != reportedX_ ||
                              keepInside((event.row - 1) * kCell, minY_, maxY_) != reportedY_));
  if (!holdBack) {
    apply(event);
    return;
  }
  deferred_.push_back(event);
  if (deferred_.size() >= kDeferLimit) flushDeferred();
}

void MouseDriver::flushDeferred() {
  std::vector<MouseEvent> events;
  events.swap(deferred_);
  // A release among them has waited through the reads they waited through.
  const int reads = deferredReads_;
  deferredReads_ = 0;
  for (const MouseEvent& event : events) {
    apply(event);
    for (int b = 0; b < 2; ++b) {
      if (releasePending_[b]) readsSinceRelease_[b] = std::max(readsSinceRelease_[b], reads);
    }
  }
}

void MouseDriver::noticeInputRead() {
  if (!deferred_.empty()) ++deferredReads_;
  countRead();
}

void MouseDriver::countRead() {
  for (int b = 0; b < 2; ++b) {
    if (releasePending_[b] && ++readsSinceRelease_[b] >= 2) {
      held_[b] = false;
      releasePending_[b] = false;
    }
  }
}

void MouseDriver::beforeButtonRead() {
  if (!pointerReadLast_) flushDeferred();
  pointerReadLast_ = false;
}

void MouseDriver::apply(const MouseEvent& event) {
  // The wheel turns where the pointer is: its report moves nothing.
  if (event.kind != MouseEvent::Kind::Wheel) {
    moveTo((event.column - 1) * kCell, (event.row - 1) * kCell);
    half_ = event.half >= 0 ? event.half : (event.modifiers & shift::kAlt) != 0 ? 1 : 0;
  }
  int b = ButtonIndex(event.button);
  switch (event.kind) {
    case MouseEvent::Kind::Press:
      if (b >= 0) press(b);
      if (event.button == kMiddleButton) middlePress_ = std::pair{x_, y_};
      break;
    case MouseEvent::Kind::Release:
      if (b >= 0) release(b);
      break;
    case MouseEvent::Kind::Motion:
      // No button held: a release lost outside the window must not leave a button down.
      if (event.button == -1) {
        release(0);
        release(1);
      }
      break;
    case MouseEvent::Kind::Wheel:
      if (event.button == MouseEvent::kWheelUp) --wheelRows_;
      if (event.button == MouseEvent::kWheelDown) ++wheelRows_;
      if (event.button == MouseEvent::kWheelLeft) --wheelColumns_;
      if (event.button == MouseEvent::kWheelRight) ++wheelColumns_;
      break;
  }
}

int MouseDriver::keepInside(int value, int low, int high) {
  value = std::clamp(value, low, high);
  value -= value % kCell;
  if (value < low && value + kCell <= high) value += kCell;
  return value;
}

void MouseDriver::moveTo(int x, int y) {
  x_ = keepInside(x, minX_, maxX_);
  y_ = keepInside(y, minY_, maxY_);
}

void MouseDriver::press(int button) {
  if (presses_[button] < INT16_MAX) ++presses_[button];  // a 16-bit signed count
  held_[button] = true;
  seenHeld_[button] = false;
  releasePending_[button] = false;
}

void MouseDriver::noticeHeld(int button) {
  seenHeld_[button] = true;
  if (releasePending_[button]) release(button);
}

void MouseDriver::release(int button) {
  if (!held_[button]) return;
  if (seenHeld_[button]) {
    held_[button] = false;
    releasePending_[button] = false;
  } else if (!releasePending_[button]) {
    releasePending_[button] = true;
    readsSinceRelease_[button] = 0;
  }
}

}  // namespace celbox
