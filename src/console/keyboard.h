// The PC BIOS translation of a key-down event into the code that key reading returns: one byte
// for an ordinary key, 0 and a scan code for an extended key, nothing for the keys that only an
// enhanced keyboard produces (they are taken and dropped).
#pragma once

#include <cstdint>
#include <string>

#include "ports/display.h"

namespace celbox {

// At most two bytes, kept inline so that buffering a key never allocates.
struct TranslatedKey {
  uint8_t length = 0;  // 0: no code (the key is dropped)
  char bytes[2] = {0, 0};

  static TranslatedKey Ordinary(uint8_t character) {
    return {1, {static_cast<char>(character), 0}};
  }
  static TranslatedKey Extended(uint8_t code) { return {2, {0, static_cast<char>(code)}}; }
  bool empty() const { return length == 0; }
  std::string text() const { return std::string(bytes, length); }
  friend bool operator==(const TranslatedKey&, const TranslatedKey&) = default;
};

// The lock keys, handled by the keyboard before any translation.
bool IsLockKey(const KeyEvent& key);

// A key whose host gave its character as typed with the locks off (KeyEvent::withoutLocks), as
// the keyboard reads it under the lock states of `shiftState`: Caps Lock turns the case of a
// letter, Num Lock turns the number pad between its digits and its cursor keys (Shift turns
// both back). Any other key is returned as it is.
KeyEvent UnderLocks(const KeyEvent& key, uint8_t shiftState);

// The code the BIOS would put in its key buffer for this key-down event. The modifiers decide in
// the BIOS order: Alt first, then Ctrl, then Shift.
TranslatedKey TranslateKey(const KeyEvent& key);

}  // namespace celbox
