#include "window/keyboard.h"

#include <array>
#include <utility>

#include "ports/display.h"

namespace celbox {

namespace {

struct Named {
  std::string_view name;
  PcKey key;
};

// The PC's keys by the names XKB gives their positions, whatever key codes the server uses.
constexpr Named kKeys[] = {
    {"ESC", {0x01}},  {"AE01", {0x02}}, {"AE02", {0x03}}, {"AE03", {0x04}}, {"AE04", {0x05}},
    {"AE05", {0x06}}, {"AE06", {0x07}}, {"AE07", {0x08}}, {"AE08", {0x09}}, {"AE09", {0x0A}},
    {"AE10", {0x0B}}, {"AE11", {0x0C}}, {"AE12", {0x0D}}, {"BKSP", {0x0E}}, {"TAB", {0x0F}},
    {"AD01", {0x10}}, {"AD02", {0x11}}, {"AD03", {0x12}}, {"AD04", {0x13}}, {"AD05", {0x14}},
    {"AD06", {0x15}}, {"AD07", {0x16}}, {"AD08", {0x17}}, {"AD09", {0x18}}, {"AD10", {0x19}},
    {"AD11", {0x1A}}, {"AD12", {0x1B}}, {"RTRN", {0x1C}}, {"LCTL", {0x1D}}, {"AC01", {0x1E}},
    {"AC02", {0x1F}}, {"AC03", {0x20}}, {"AC04", {0x21}}, {"AC05", {0x22}}, {"AC06", {0x23}},
    {"AC07", {0x24}}, {"AC08", {0x25}}, {"AC09", {0x26}}, {"AC10", {0x27}}, {"AC11", {0x28}},
    {"TLDE", {0x29}}, {"LFSH", {0x2A}}, {"BKSL", {0x2B}}, {"AC12", {0x2B}}, {"AB01", {0x2C}},
    {"AB02", {0x2D}}, {"AB03", {0x2E}}, {"AB04", {0x2F}}, {"AB05", {0x30}}, {"AB06", {0x31}},
    {"AB07", {0x32}}, {"AB08", {0x33}}, {"AB09", {0x34}}, {"AB10", {0x35}}, {"RTSH", {0x36}},
    {"KPMU", {0x37}}, {"LALT", {0x38}}, {"SPCE", {0x39}}, {"CAPS", {0x3A}}, {"FK01", {0x3B}},
    {"FK02", {0x3C}}, {"FK03", {0x3D}}, {"FK04", {0x3E}}, {"FK05", {0x3F}}, {"FK06", {0x40}},
    {"FK07", {0x41}}, {"FK08", {0x42}}, {"FK09", {0x43}}, {"FK10", {0x44}}, {"NMLK", {0x45}},
    {"SCLK", {0x46}}, {"KP7", {0x47}},  {"KP8", {0x48}},  {"KP9", {0x49}},  {"KPSU", {0x4A}},
    {"KP4", {0x4B}},  {"KP5", {0x4C}},  {"KP6", {0x4D}},  {"KPAD", {0x4E}}, {"KP1", {0x4F}},
    {"KP2", {0x50}},  {"KP3", {0x51}},  {"KP0", {0x52}},  {"KPDL", {0x53}}, {"LSGT", {0x56}},
    {"FK11", {0x57}}, {"FK12", {0x58}}, {"KPEN", {0x1C, true}}, {"RCTL", {0x1D, true}},
    {"KPDV", {0x35, true}}, {"PRSC", {0x37, true}}, {"RALT", {0x38, true}},
    {"HOME", {0x47, true}}, {"UP", {0x48, true}},   {"PGUP", {0x49, true}},
    {"LEFT", {0x4B, true}}, {"RGHT", {0x4D, true}}, {"END", {0x4F, true}},
    {"DOWN", {0x50, true}}, {"PGDN", {0x51, true}}, {"INS", {0x52, true}},
    {"DELE", {0x53, true}},
};

// The PC's Shift, Ctrl and Alt keys and the system keys beside them shift others, whatever the
// keymap binds there (the Compose key is often the right Alt).
bool IsModifierPosition(std::string_view name) {
  for (std::string_view modifier : {"LFSH", "RTSH", "LCTL", "RCTL", "LALT", "RALT", "LWIN", "RWIN"}) {
    if (name == modifier) return true;
  }
  return false;
}

bool IsModifierSymbol(xkb_keysym_t symbol) {
  // Caps Lock and Shift Lock sit among them, and are keys of their own.
  if (symbol == XKB_KEY_Caps_Lock || symbol == XKB_KEY_Shift_Lock) return false;
  return (symbol >= XKB_KEY_Shift_L && symbol <= XKB_KEY_Hyper_R) ||
         (symbol >= XKB_KEY_ISO_Lock && symbol <= XKB_KEY_ISO_Level5_Lock) ||
         symbol == XKB_KEY_Mode_switch;
}

// Control characters are the key's own business (Enter, Tab, Ctrl letters), not text it typed.
bool IsText(const char* utf8) {
  auto first = static_cast<unsigned char>(utf8[0]);
  return first >= 0x20 && first != 0x7F;
}

}  // namespace

PcKey PcKeyOfName(std::string_view name) {
  for (const Named& key : kKeys) {
    if (key.name == name) return key.key;
  }
  return {};
}

Keyboard::Keyboard(xkb_keymap* keymap, xkb_compose_table* compose)
    : keymap_(xkb_keymap_ref(keymap)), state_(xkb_state_new(keymap)) {
  setCompose(compose);
}

Keyboard::~Keyboard() {
  xkb_compose_state_unref(compose_);
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
}

void Keyboard::setKeymap(xkb_keymap* keymap) {
  xkb_state* state = xkb_state_new(keymap);
  if (state == nullptr) return;  // out of memory: the keymap before stays
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  keymap_ = xkb_keymap_ref(keymap);
  state_ = state;
}

void Keyboard::setCompose(xkb_compose_table* compose) {
  xkb_compose_state_unref(compose_);
  compose_ = compose ? xkb_compose_state_new(compose, XKB_COMPOSE_STATE_NO_FLAGS) : nullptr;
}

void Keyboard::reset() {
  if (compose_) xkb_compose_state_reset(compose_);
  down_.reset();
  leftShift_ = rightShift_ = false;
}

void Keyboard::release(uint32_t keycode) {
  if (keycode < down_.size()) down_[keycode] = false;
  xkb_keysym_t name = xkb_state_key_get_one_sym(state_, keycode);
  if (name == XKB_KEY_Shift_L) leftShift_ = false;
  if (name == XKB_KEY_Shift_R) rightShift_ = false;
}

KeyStroke Keyboard::press(uint32_t keycode, uint16_t state, bool withLocks) {
  KeyStroke stroke;
  if (keycode < down_.size()) {
    stroke.repeat = down_[keycode];
    down_[keycode] = true;
  }
  // The event's own state, not one kept from the key presses seen: keys sent to the window by
  // another program come with their state and no presses of the modifiers.
  uint16_t mods = state & 0xFF;
  if (!withLocks) mods &= static_cast<uint16_t>(~xmod::kLock);
  xkb_state_update_mask(state_, mods, 0, 0, 0, 0, (state >> 13) & 3);

  bool modifierPosition = false;
  if (const char* name = xkb_keymap_key_get_name(keymap_, keycode)) {
    stroke.pc = PcKeyOfName(name);
    modifierPosition = IsModifierPosition(name);
  }
  const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state_, keycode);
  const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, keycode);
  const xkb_keysym_t* first = nullptr;
  if (layout != XKB_LAYOUT_INVALID &&
      xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &first) > 0) {
    stroke.name = first[0];
  }
  stroke.modifier = IsModifierSymbol(symbol) || IsModifierSymbol(stroke.name);
  const bool shiftsOthers = stroke.modifier || modifierPosition;
  if (stroke.name == XKB_KEY_Shift_L) leftShift_ = true;
  if (stroke.name == XKB_KEY_Shift_R) rightShift_ = true;

  if (state & xmod::kShift) {
    // Which Shift shows only by the presses seen; one unseen is the left.
    if (rightShift_) stroke.held |= shift::kRightShift;
    if (leftShift_ || !rightShift_) stroke.held |= shift::kLeftShift;
  }
  if (state & xmod::kControl) stroke.held |= shift::kCtrl;
  if (state & xmod::kMod1) stroke.held |= shift::kAlt;
  if (stroke.modifier) return stroke;
  // A key in the place of a modifier goes to the compose table (it may be the Compose key) but
  // never out as a key.
  stroke.modifier = shiftsOthers;
  if (compose_ && !stroke.repeat) {
    xkb_compose_state_feed(compose_, symbol);
    switch (xkb_compose_state_get_status(compose_)) {
      case XKB_COMPOSE_COMPOSING:
        return stroke;  // part of a sequence: it types nothing itself
      case XKB_COMPOSE_CANCELLED:
        // A sequence the table lacks types nothing; the key after it is itself again.
        xkb_compose_state_reset(compose_);
        return stroke;
      case XKB_COMPOSE_COMPOSED: {
        char text[64];
        int length = xkb_compose_state_get_utf8(compose_, text, sizeof text);
        xkb_compose_state_reset(compose_);
        if (length > 0 && static_cast<std::size_t>(length) < sizeof text && IsText(text)) {
          stroke.text.assign(text, static_cast<std::size_t>(length));
        }
        return stroke;
      }
      case XKB_COMPOSE_NOTHING:
        break;
    }
  }
  char text[64];
  int length = xkb_state_key_get_utf8(state_, keycode, text, sizeof text);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof text && IsText(text)) {
    stroke.text.assign(text, static_cast<std::size_t>(length));
  }
  return stroke;
}

}  // namespace celbox
