// The keyboard side of the console: the one reader of the host's input events, which it hands to
// the key taker and the key buffer or to the mouse driver; the key buffer and the emulated
// ShiftStateByte; the time of day and Delay.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/keyboard.h"
#include "ports/display.h"

namespace celbox {

class Console;
class MouseDriver;

class KeyboardSide {
 public:
  static constexpr std::size_t kKeyBufferLimit = 4096;

  // `console` starts the operations that Delay is made of and presents before it waits.
  KeyboardSide(Display& display, Console& console);

  void attachMouse(MouseDriver* mouse) { mouse_ = mouse; }
  void setKeyTaker(std::function<bool(const KeyEvent&, uint8_t shiftState)> taker) {
    keyTaker_ = std::move(taker);
  }

  // Takes every event that has arrived, first waiting up to waitMs for one when none has, and
  // hands each on at once.
  void takeInput(int waitMs);
  // Events taken and keys read from the buffer so far: unchanged means that no input arrived and
  // no waiting key was read, so a polling loop has nothing new to act on.
  uint64_t inputCount() const { return inputCount_ + keysRead_; }

  bool hasKey() const { return keyCount_ != 0; }
  TranslatedKey takeKey();  // the oldest key of the buffer, which must not be empty
  void discardKeys() { keyCount_ = 0; }
  std::size_t pendingKeys() const { return keyCount_; }
  uint64_t keysTyped() const { return keysTyped_; }
  void dropKeysTypedBefore(uint64_t count);
  // PollKey read the keys: input other than the buttons was read.
  void noticeKeyRead();

  // While text is taken a key that is both a character and an Alt key (KeyEvent::metaScan) is
  // the character; otherwise the Alt key. Counted, as takers may nest.
  void beginTakingText() { ++textTakers_; }
  void endTakingText() { --textTakers_; }

  uint8_t shiftState() const { return shiftState_; }
  void clearShiftStateBits(uint8_t bits) { shiftState_ &= static_cast<uint8_t>(~bits); }

  float ClockSeconds();
  void Delay(double seconds);

 private:
  double readClock();  // an operation: the time of day in the host's own precision
  void handleKey(const KeyEvent& key);
  void pushKey(TranslatedKey code);

  Display& display_;
  Console& console_;
  MouseDriver* mouse_ = nullptr;
  std::function<bool(const KeyEvent&, uint8_t)> keyTaker_;

  uint8_t shiftState_ = 0;
  int textTakers_ = 0;
  // The key buffer: a ring of fixed size, so a flood of keys drops keys instead of growing.
  std::array<TranslatedKey, kKeyBufferLimit> keys_{};
  std::size_t firstKey_ = 0;
  std::size_t keyCount_ = 0;
  uint64_t keysTyped_ = 0;

  std::vector<InputEvent> events_;  // filled and emptied within one takeInput only
  uint64_t inputCount_ = 0;
  uint64_t keysRead_ = 0;
};

}  // namespace celbox
