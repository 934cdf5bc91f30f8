// The keyboard of an X display as the PC's: each key by its position (its XKB name) as a PC scan
// code, the held Shift, Ctrl and Alt keys, and the text the key types by the display's keymap,
// through the compose table of the user's locale for dead keys and the Compose key.
#pragma once

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace celbox {

// The PC key at a key position: its scan code and extended-key prefix; scan code 0 for a key the
// PC keyboard lacks.
struct PcKey {
  uint8_t scan = 0;
  bool extended = false;
  friend bool operator==(const PcKey&, const PcKey&) = default;
};
// By the XKB name of the position ("AC01" is the key of A on a US keyboard).
PcKey PcKeyOfName(std::string_view name);

// One press of a key.
struct KeyStroke {
  PcKey pc;
  bool modifier = false;  // Shift, Ctrl, Alt, AltGr and the like: never a key on its own
  uint8_t held = 0;       // the held-key bits of the ShiftStateByte
  bool repeat = false;    // the key was held down
  uint32_t name = 0;      // the keysym of the key's first level: 'c' for the C key
  std::string text;       // UTF-8 the key typed, or what the sequence it ended composed
};

// The X modifier bits of a key event's state.
namespace xmod {
inline constexpr uint16_t kShift = 1, kLock = 2, kControl = 4, kMod1 = 8, kMod2 = 16;
}

class Keyboard {
 public:
  // Owns a reference to each; `compose` may be null (no table: dead keys type nothing).
  Keyboard(xkb_keymap* keymap, xkb_compose_table* compose);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The display's keymap changed (another layout, a key bound anew). Takes a reference.
  void setKeymap(xkb_keymap* keymap);
  // Takes a reference; null drops the table.
  void setCompose(xkb_compose_table* compose);
  bool hasCompose() const { return compose_ != nullptr; }

  // A press of X key code `keycode` in X key state `state` (modifier bits and group). The text
  // follows the display's Caps Lock when `withLocks`; without, it is typed as with the lock off.
  KeyStroke press(uint32_t keycode, uint16_t state, bool withLocks);
  void release(uint32_t keycode);
  // Forgets a sequence in progress and the keys held.
  void reset();

 private:
  xkb_keymap* keymap_;
  xkb_state* state_;
  xkb_compose_state* compose_ = nullptr;
  std::bitset<256> down_;
  bool leftShift_ = false, rightShift_ = false;
};

}  // namespace celbox
