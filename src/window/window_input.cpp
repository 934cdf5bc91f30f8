#include "window/window_input.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "base/cp437.h"
#include "linux/us_layout.h"

namespace celbox {

namespace {

// SDL scancodes are USB usages; from A (4) to the keypad's period (99) they run in one table.
// Each entry: PC scan code, and 1 where the key comes with the extended-key prefix.
struct Entry {
  uint8_t scan;
  uint8_t extended;
};
constexpr Entry kUsbToPc[] = {
    {0x1E, 0}, {0x30, 0}, {0x2E, 0}, {0x20, 0}, {0x12, 0}, {0x21, 0}, {0x22, 0},  // a..g
    {0x23, 0}, {0x17, 0}, {0x24, 0}, {0x25, 0}, {0x26, 0}, {0x32, 0}, {0x31, 0},  // h..n
    {0x18, 0}, {0x19, 0}, {0x10, 0}, {0x13, 0}, {0x1F, 0}, {0x14, 0}, {0x16, 0},  // o..u
    {0x2F, 0}, {0x11, 0}, {0x2D, 0}, {0x15, 0}, {0x2C, 0},                        // v..z
    {0x02, 0}, {0x03, 0}, {0x04, 0}, {0x05, 0}, {0x06, 0}, {0x07, 0}, {0x08, 0},  // 1..7
    {0x09, 0}, {0x0A, 0}, {0x0B, 0},                                              // 8 9 0
    {0x1C, 0}, {0x01, 0}, {0x0E, 0}, {0x0F, 0}, {0x39, 0},  // Enter Esc Backspace Tab Space
    {0x0C, 0}, {0x0D, 0}, {0x1A, 0}, {0x1B, 0}, {0x2B, 0},  // - = [ ] backslash
    {0x2B, 0}, {0x27, 0}, {0x28, 0}, {0x29, 0},             // the ISO # key, ; ' `
    {0x33, 0}, {0x34, 0}, {0x35, 0}, {0x3A, 0},             // , . / Caps Lock
    {0x3B, 0}, {0x3C, 0}, {0x3D, 0}, {0x3E, 0}, {0x3F, 0}, {0x40, 0},  // F1..F6
    {0x41, 0}, {0x42, 0}, {0x43, 0}, {0x44, 0}, {0x57, 0}, {0x58, 0},  // F7..F12
    {0x37, 1}, {0x46, 0}, {0x00, 0},  // Print Screen, Scroll Lock, Pause
    {0x52, 1}, {0x47, 1}, {0x49, 1}, {0x53, 1}, {0x4F, 1}, {0x51, 1},  // Ins Home PgUp Del End PgDn
    {0x4D, 1}, {0x4B, 1}, {0x50, 1}, {0x48, 1},                        // Right Left Down Up
    {0x45, 0}, {0x35, 1}, {0x37, 0}, {0x4A, 0}, {0x4E, 0}, {0x1C, 1},  // Num Lock / * - + Enter
    {0x4F, 0}, {0x50, 0}, {0x51, 0}, {0x4B, 0}, {0x4C, 0}, {0x4D, 0},  // keypad 1..6
    {0x47, 0}, {0x48, 0}, {0x49, 0}, {0x52, 0}, {0x53, 0},             // keypad 7 8 9 0 .
};
static_assert(std::size(kUsbToPc) == SDL_SCANCODE_KP_PERIOD - SDL_SCANCODE_A + 1);

bool IsLock(uint8_t scan) {
  return scan == scan::kCapsLock || scan == scan::kNumLock || scan == scan::kScrollLock;
}

// Keys that only shift others; the PC's key reading never sees them alone.
bool IsModifier(SDL_Scancode scancode) {
  return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI;
}

// A key whose press may come with text: the character keys and the number pad's.
bool MayType(const SDL_Keysym& key) {
  if (key.scancode >= SDL_SCANCODE_KP_DIVIDE && key.scancode <= SDL_SCANCODE_KP_PERIOD) {
    return key.scancode != SDL_SCANCODE_KP_ENTER;
  }
  return (key.sym & SDLK_SCANCODE_MASK) == 0 && key.sym >= 32 && key.sym != SDLK_DELETE;
}

// The next character of UTF-8 text; malformed bytes are skipped.
char32_t NextCharacter(std::string_view& text) {
  Utf8Decoder decoder;
  while (!text.empty()) {
    const auto byte = static_cast<uint8_t>(text.front());
    const bool begun = decoder.midCharacter();
    const int32_t character = decoder.feed(byte);
    // A byte that cuts a character short may begin the next one: it is read again.
    if (character == Utf8Decoder::kMalformed && begun && (byte & 0xC0) != 0x80) continue;
    text.remove_prefix(1);
    if (character >= 0) return static_cast<char32_t>(character);
  }
  return 0;
}

// The text a key typed follows the system's Caps Lock: a letter typed on its own key (the letter
// SDL names the key by) is the capital with Shift and the small letter without.
uint8_t WithoutCapsLock(uint8_t typed, SDL_Keycode keyName, bool shifted) {
  int small =
      keyName > 0 && keyName < 0x110000 ? UnicodeToCp437(static_cast<char32_t>(keyName)) : -1;
  if (small <= 0) return typed;
  auto letter = static_cast<uint8_t>(small);
  uint8_t capital = Cp437Upper(letter);
  if (capital == letter || (typed != letter && typed != capital)) return typed;
  return shifted ? capital : letter;
}

uint8_t ControlCharacterOf(uint8_t scanCode) {
  switch (scanCode) {
    case scan::kEnter:
      return 13;
    case scan::kTab:
      return 9;
    case scan::kBackspace:
      return 8;
    case scan::kEsc:
      return 27;
    default:
      return 0;
  }
}

int ButtonNumber(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_MIDDLE:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    default:
      return -1;
  }
}

int HeldButton(uint32_t state) {
  if (state & SDL_BUTTON_LMASK) return 0;
  if (state & SDL_BUTTON_RMASK) return 2;
  if (state & SDL_BUTTON_MMASK) return 1;
  return -1;
}

}  // namespace

PcKey PcKeyOf(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_KP_PERIOD) {
    const Entry& entry = kUsbToPc[scancode - SDL_SCANCODE_A];
    return {entry.scan, entry.extended != 0};
  }
  switch (scancode) {
    case SDL_SCANCODE_NONUSBACKSLASH:
      return {0x56, false};
    case SDL_SCANCODE_LCTRL:
      return {0x1D, false};
    case SDL_SCANCODE_RCTRL:
      return {0x1D, true};
    case SDL_SCANCODE_LSHIFT:
      return {0x2A, false};
    case SDL_SCANCODE_RSHIFT:
      return {0x36, false};
    case SDL_SCANCODE_LALT:
      return {0x38, false};
    case SDL_SCANCODE_RALT:
      return {0x38, true};
    default:
      return {};
  }
}

uint8_t HeldKeysOf(uint16_t sdlModifiers) {
  uint8_t held = 0;
  if (sdlModifiers & KMOD_RSHIFT) held |= shift::kRightShift;
  if (sdlModifiers & KMOD_LSHIFT) held |= shift::kLeftShift;
  if (sdlModifiers & KMOD_CTRL) held |= shift::kCtrl;
  if (sdlModifiers & KMOD_ALT) held |= shift::kAlt;
  return held;
}

void WindowInput::take(const SDL_Event& event, const Layout& layout, std::vector<InputEvent>& out) {
  switch (event.type) {
    case SDL_KEYDOWN:
      flush(out);
      keyDown(event.key, out);
      return;
    case SDL_TEXTINPUT:
      text(event.text.text, out);
      return;
    case SDL_MOUSEMOTION:
      flush(out);
      mouse(MouseEvent::Kind::Motion, HeldButton(event.motion.state), event.motion.x,
            event.motion.y, layout, out);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      flush(out);
      if (int button = ButtonNumber(event.button.button); button >= 0) {
        mouse(
            event.type == SDL_MOUSEBUTTONDOWN ? MouseEvent::Kind::Press : MouseEvent::Kind::Release,
            button, event.button.x, event.button.y, layout, out);
      }
      return;
    case SDL_MOUSEWHEEL: {
      flush(out);
      // A step a notch, at the pointer's cell; Shift turns the wheel's up and down sideways.
      const int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
      const int up = event.wheel.y * sign, right = event.wheel.x * sign;
      const bool sideways = (SDL_GetModState() & KMOD_SHIFT) != 0;
      auto steps = [&](int count, int direction) {
        for (int i = 0; i < std::min(count, 16); ++i) {
          out.push_back(MouseEvent{MouseEvent::Kind::Wheel, direction, pointer_.column,
                                   pointer_.row});
        }
      };
      if (up > 0) steps(up, sideways ? MouseEvent::kWheelLeft : MouseEvent::kWheelUp);
      if (up < 0) steps(-up, sideways ? MouseEvent::kWheelRight : MouseEvent::kWheelDown);
      if (right > 0) steps(right, MouseEvent::kWheelRight);
      if (right < 0) steps(-right, MouseEvent::kWheelLeft);
      return;
    }
    default:
      return;
  }
}

void WindowInput::flush(std::vector<InputEvent>& out) {
  if (pending_) out.push_back(*pending_);
  pending_.reset();
}

void WindowInput::keyDown(const SDL_KeyboardEvent& event, std::vector<InputEvent>& out) {
  const SDL_Keysym& symbol = event.keysym;
  PcKey pc = PcKeyOf(symbol.scancode);
  if (pc.scan == 0 || IsModifier(symbol.scancode)) return;
  KeyEvent key{pc.scan, pc.extended, HeldKeysOf(symbol.mod), 0};
  // The system's Caps Lock and Num Lock stay as the user left them, while the program switches
  // its own off at start and keeps them apart from the presses its hot keys take: each key goes
  // out as typed with the locks off, and the program's lock states do the rest.
  key.withoutLocks = true;
  if (IsLock(pc.scan)) {
    // A held lock key switches its lock once, however long it is held.
    if (!event.repeat) out.push_back(key);
    return;
  }
  // The keys that type a control character do so whatever the layout.
  if (uint8_t control = ControlCharacterOf(pc.scan); control != 0) {
    bool shiftTab = pc.scan == scan::kTab && (key.modifiers & shift::kEitherShift);
    if (!(key.modifiers & shift::kAlt) && !shiftTab) key.character = control;
    out.push_back(key);
    return;
  }
  if (!MayType(symbol)) {
    out.push_back(key);
    return;
  }
  if ((key.modifiers & (shift::kCtrl | shift::kAlt)) == shift::kCtrl && symbol.sym >= 'a' &&
      symbol.sym <= 'z') {
    key.character = static_cast<uint8_t>(symbol.sym - 'a' + 1);
  }
  pendingTyped_ = false;
  if (char digit = scan::NumberPadCharacter(pc.scan); digit != 0 && !pc.extended) {
    // A digit of the pad is typed by Shift alone here; the text that the system's Num Lock
    // makes of the key is only taken up.
    if ((key.modifiers & (shift::kCtrl | shift::kAlt)) == 0 &&
        (key.modifiers & shift::kEitherShift)) {
      key.character = static_cast<uint8_t>(digit);
    }
    pendingTyped_ = true;
  }
  pending_ = key;
  pendingSymbol_ = symbol.sym;
  pendingAltGr_ = (symbol.mod & KMOD_ALT) == KMOD_RALT && (symbol.mod & KMOD_CTRL) == 0;
}

void WindowInput::text(const char* utf8, std::vector<InputEvent>& out) {
  std::string_view rest = utf8;
  bool first = true;
  while (char32_t character = NextCharacter(rest)) {
    int code = UnicodeToCp437(character);
    if (first && pending_) {
      first = false;
      KeyEvent& key = *pending_;
      bool altGr = pendingAltGr_ && character != static_cast<char32_t>(pendingSymbol_) &&
                   !(character < 128 &&
                     std::tolower(static_cast<int>(character)) == static_cast<int>(pendingSymbol_));
      if (altGr) key.modifiers &= static_cast<uint8_t>(~shift::kAlt);
      // Text that comes with Ctrl or Alt held is the plain key's, not a character typed.
      if ((key.modifiers & (shift::kCtrl | shift::kAlt)) == 0 && code > 0 && !pendingTyped_) {
        key.character = WithoutCapsLock(static_cast<uint8_t>(code), pendingSymbol_,
                                        (key.modifiers & shift::kEitherShift) != 0);
      }
      flush(out);
      continue;
    }
    first = false;
    flush(out);
    // Text with no key of its own (composed, or from an input method).
    if (code > 0) out.push_back(KeyForCharacter(static_cast<uint8_t>(code)));
  }
}

void WindowInput::mouse(MouseEvent::Kind kind, int button, int x, int y, const Layout& layout,
                        std::vector<InputEvent>& out) {
  CellPosition cell = CellAt(layout, x, y);
  if (kind == MouseEvent::Kind::Motion) {
    // Reported by cell, as a terminal reports the mouse.
    if (cell == pointer_ && button == held_) return;
    held_ = button;
  }
  pointer_ = cell;
  out.push_back(MouseEvent{kind, button, cell.column, cell.row});
}

}  // namespace celbox
