#include "console/keyboard_side.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "console/console.h"
#include "console/mouse_driver.h"

namespace celbox {

namespace {

constexpr double kDaySeconds = 86400.0;

}  // namespace

KeyboardSide::KeyboardSide(Display& display, Console& console)
    : display_(display), console_(console) {
  events_.reserve(64);
}

void KeyboardSide::takeInput(int waitMs) {
  events_.clear();
  display_.pollInput(events_, waitMs);
  for (const InputEvent& event : events_) {
    ++inputCount_;
    if (const KeyEvent* key = std::get_if<KeyEvent>(&event)) {
      handleKey(*key);
    } else if (mouse_ != nullptr) {
      mouse_->handleEvent(std::get<MouseEvent>(event));
    }
  }
  events_.clear();
}

TranslatedKey KeyboardSide::takeKey() {
  TranslatedKey code = keys_[firstKey_];
  firstKey_ = (firstKey_ + 1) % kKeyBufferLimit;
  --keyCount_;
  ++keysRead_;
  return code;
}

float KeyboardSide::ClockSeconds() {
  // Single precision rounds the last instants of the day up to 86,400; the value must stay
  // below it.
  constexpr float kLastOfDay = 86399.992f;
  return std::clamp(static_cast<float>(readClock()), 0.0f, kLastOfDay);
}

double KeyboardSide::readClock() {
  console_.beginOperation();
  return display_.timeOfDay();
}

void KeyboardSide::Delay(double seconds) {
  // The readings are taken in double precision: single precision steps by up to 8 ms late in
  // the day, which would let a wait end that much early.
  double start = readClock();
  for (;;) {
    double elapsed = readClock() - start;
    if (elapsed < 0) elapsed += kDaySeconds;  // the clock passed midnight
    // A NaN never compares true; treat it as no wait rather than an endless one.
    if (elapsed >= seconds || std::isnan(seconds)) {
      if (mouse_ != nullptr) mouse_->noticeInputRead();
      return;
    }
    // The rest in one wait, which input cuts short so that it is handed on (and a hot-key
    // handler run) as it comes; a handler that is due already runs first.
    double remainingMs = std::ceil((seconds - elapsed) * 1000.0);
    int waitMs = static_cast<int>(std::clamp(remainingMs, 1.0, double{kDaySeconds * 1000}));
    console_.present();
    takeInput(console_.serviceDue() ? 0 : waitMs);
  }
}

// --- The keyboard.

void KeyboardSide::handleKey(const KeyEvent& event) {
  const KeyEvent key = event.metaScan != 0 && textTakers_ == 0 ? MetaAltKey(event) : event;
  // The hot keys see the shift state as it was before this key acts.
  shiftState_ = static_cast<uint8_t>((shiftState_ & 0xF0) | (key.modifiers & 0x0F));
  // The terminal's own Caps Lock state wins over the count of lock presses, except on the lock
  // key itself, which changes its state as it acts. Num Lock stays the program's own: start-up
  // switches it off, and a terminal cannot switch the keyboard's off, so believing one that many
  // people keep on would leave Esc and the Alt keys without their bindings for the whole run.
  if (key.locksKnown && !IsLockKey(key)) {
    shiftState_ =
        static_cast<uint8_t>((shiftState_ & ~shift::kCapsLock) | (key.locks & shift::kCapsLock));
  }
  if (keyTaker_ && keyTaker_(key, shiftState_)) return;
  if (IsLockKey(key)) {
    uint8_t bit = key.scan == scan::kCapsLock  ? shift::kCapsLock
                  : key.scan == scan::kNumLock ? shift::kNumLock
                                               : shift::kScrollLock;
    shiftState_ ^= bit;
    return;
  }
  TranslatedKey code = TranslateKey(UnderLocks(key, shiftState_));
  if (code.empty()) return;  // a key of the enhanced keyboard only: dropped
  if (code == TranslatedKey::Extended(scan::kIns)) shiftState_ ^= shift::kInsert;
  pushKey(code);
}

void KeyboardSide::pushKey(TranslatedKey code) {
  if (keyCount_ == kKeyBufferLimit) return;  // full: the key is lost, as on the PC
  keys_[(firstKey_ + keyCount_) % kKeyBufferLimit] = code;
  ++keyCount_;
  ++keysTyped_;
}

void KeyboardSide::dropKeysTypedBefore(uint64_t count) {
  while (keyCount_ > 0 && keysTyped_ - keyCount_ < count) takeKey();
}

void KeyboardSide::noticeKeyRead() {
  if (mouse_ != nullptr) mouse_->noticeInputRead();
}

}  // namespace celbox
