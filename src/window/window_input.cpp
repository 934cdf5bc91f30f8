#include "window/window_input.h"

#include <string_view>

#include "base/cp437.h"
#include "linux/us_layout.h"

namespace celbox {

namespace {

bool IsLock(uint8_t scan) {
  return scan == scan::kCapsLock || scan == scan::kNumLock || scan == scan::kScrollLock;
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

int ButtonNumber(int xButton) {
  switch (xButton) {
    case xbutton::kLeft:
      return 0;
    case xbutton::kMiddle:
      return 1;
    case xbutton::kRight:
      return 2;
    default:
      return -1;
  }
}

// The wheel's step of buttons 4 to 7 (up, down, left, right); Shift turns up and down sideways.
int WheelStep(int xButton, bool shifted) {
  switch (xButton) {
    case 4:
      return shifted ? MouseEvent::kWheelLeft : MouseEvent::kWheelUp;
    case 5:
      return shifted ? MouseEvent::kWheelRight : MouseEvent::kWheelDown;
    case 6:
      return MouseEvent::kWheelLeft;
    case 7:
      return MouseEvent::kWheelRight;
    default:
      return -1;
  }
}

int HeldButton(uint16_t state) {
  if (state & xbutton::kLeftMask) return 0;
  if (state & xbutton::kRightMask) return 2;
  if (state & xbutton::kMiddleMask) return 1;
  return -1;
}

// Each character of text with no key of its own (composed, or on a key the PC lacks) goes as
// the key that types it.
void TypeText(std::string_view text, std::vector<InputEvent>& out) {
  while (char32_t character = NextCharacter(text)) {
    if (int code = UnicodeToCp437(character); code > 0) {
      out.push_back(KeyForCharacter(static_cast<uint8_t>(code)));
    }
  }
}

}  // namespace

void WindowInput::key(const KeyStroke& stroke, std::vector<InputEvent>& out) {
  if (stroke.modifier) return;
  if (stroke.pc.scan == 0) {
    TypeText(stroke.text, out);
    return;
  }
  KeyEvent key{stroke.pc.scan, stroke.pc.extended, stroke.held, 0};
  // The system's Caps Lock and Num Lock stay as the user left them, while the program switches
  // its own off at start and keeps them apart from the presses its hot keys take: each key goes
  // out as typed with the locks off, and the program's lock states do the rest.
  key.withoutLocks = true;
  if (IsLock(key.scan)) {
    // A held lock key switches its lock once, however long it is held.
    if (!stroke.repeat) out.push_back(key);
    return;
  }
  // The keys that type a control character do so whatever the layout.
  if (uint8_t control = ControlCharacterOf(key.scan); control != 0) {
    bool shiftTab = key.scan == scan::kTab && (key.modifiers & shift::kEitherShift);
    if (!(key.modifiers & shift::kAlt) && !shiftTab) key.character = control;
    out.push_back(key);
    return;
  }
  const bool ctrlOrAlt = (key.modifiers & (shift::kCtrl | shift::kAlt)) != 0;
  if ((key.modifiers & (shift::kCtrl | shift::kAlt)) == shift::kCtrl && stroke.name >= 'a' &&
      stroke.name <= 'z') {
    key.character = static_cast<uint8_t>(stroke.name - 'a' + 1);
  }
  std::string_view rest = stroke.text;
  char32_t typed = NextCharacter(rest);
  if (char digit = scan::NumberPadCharacter(key.scan); digit != 0 && !key.extended) {
    // A digit of the pad is typed by Shift alone here; the text that the system's Num Lock
    // makes of the key is only taken up.
    if (!ctrlOrAlt && (key.modifiers & shift::kEitherShift)) {
      key.character = static_cast<uint8_t>(digit);
    }
    out.push_back(key);
    return;
  }
  // Text that comes with Ctrl or Alt held is the plain key's, not a character typed.
  if (!ctrlOrAlt && typed != 0) {
    if (int code = UnicodeToCp437(typed); code > 0) key.character = static_cast<uint8_t>(code);
  }
  out.push_back(key);
  if (!ctrlOrAlt) TypeText(rest, out);
}

void WindowInput::motion(uint16_t buttons, int x, int y, const Layout& layout,
                         std::vector<InputEvent>& out) {
  mouse(MouseEvent::Kind::Motion, HeldButton(buttons), x, y, layout, out);
}

void WindowInput::button(bool pressed, int xButton, uint16_t state, int x, int y,
                         const Layout& layout, std::vector<InputEvent>& out) {
  if (int step = WheelStep(xButton, (state & xmod::kShift) != 0); step >= 0) {
    // A step a notch (the release that follows is none), at the pointer's cell.
    if (pressed) {
      CellPosition cell = CellAt(layout, x, y);
      out.push_back(MouseEvent{MouseEvent::Kind::Wheel, step, cell.column, cell.row});
    }
    return;
  }
  if (int number = ButtonNumber(xButton); number >= 0) {
    mouse(pressed ? MouseEvent::Kind::Press : MouseEvent::Kind::Release, number, x, y, layout,
          out);
  }
}

void WindowInput::mouse(MouseEvent::Kind kind, int button, int x, int y, const Layout& layout,
                        std::vector<InputEvent>& out) {
  CellPosition cell = CellAt(layout, x, y);
  // The window knows the pixel: which half of the cell it lies in (half-block painting).
  const int cellHeight = kGlyphHeight * layout.scale;
  const int intoCell = y - layout.y - (cell.row - 1) * cellHeight;
  const int half = intoCell * 2 < cellHeight ? 0 : 1;
  if (kind == MouseEvent::Kind::Motion) {
    // Reported by half cell, as a terminal reporting pixels is read.
    if (cell == pointer_ && half == half_ && button == held_) return;
    held_ = button;
  }
  pointer_ = cell;
  half_ = half;
  out.push_back(MouseEvent{kind, button, cell.column, cell.row, half});
}

}  // namespace celbox
