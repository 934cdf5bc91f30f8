#include "console/keyboard.h"

#include <string_view>

#include "base/cp437.h"

namespace celbox {

namespace {

// The letter rows of the US layout, each a run of consecutive scan codes.
struct LetterRow {
  uint8_t firstScan;
  std::string_view letters;
};
constexpr LetterRow kLetterRows[] = {{0x10, "qwertyuiop"}, {0x1E, "asdfghjkl"}, {0x2C, "zxcvbnm"}};

// The letter on the key with this scan code, or 0.
char LetterOf(uint8_t scanCode) {
  for (const LetterRow& row : kLetterRows) {
    if (scanCode >= row.firstScan && scanCode < row.firstScan + row.letters.size()) {
      return row.letters[scanCode - row.firstScan];
    }
  }
  return 0;
}

// 0..9 for F1..F10, 10 and 11 for F11 and F12, -1 for any other key.
int FunctionKeyIndex(uint8_t scanCode) {
  if (scanCode >= scan::kF1 && scanCode <= scan::kF10) return scanCode - scan::kF1;
  if (scanCode == scan::kF11 || scanCode == scan::kF12) return 10 + scanCode - scan::kF11;
  return -1;
}

// Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del: the number pad's cursor and editing
// keys, whose scan codes are also their extended codes. The grey keys share them.
bool IsEditingKey(uint8_t scanCode) {
  return scanCode >= scan::kHome && scanCode <= scan::kDel && scanCode != 0x4A &&
         scanCode != 0x4C && scanCode != 0x4E;
}

constexpr uint8_t kDigitRowFirst = 0x02, kDigitRowLast = 0x0D;  // 1 2 ... 0 - =
constexpr uint8_t kTwo = 0x03, kSix = 0x07, kMinus = 0x0C, kLeftBracket = 0x1A,
                  kRightBracket = 0x1B, kBackslash = 0x2B, kSpace = 0x39, kPrintScreen = 0x37;

TranslatedKey FunctionKey(int index, uint8_t firstOfTen, uint8_t firstOfTwo) {
  return TranslatedKey::Extended(
      static_cast<uint8_t>(index < 10 ? firstOfTen + index : firstOfTwo + index - 10));
}

TranslatedKey AltCode(const KeyEvent& key) {
  if (LetterOf(key.scan) != 0) return TranslatedKey::Extended(key.scan);
  if (key.scan >= kDigitRowFirst && key.scan <= kDigitRowLast) {
    return TranslatedKey::Extended(static_cast<uint8_t>(key.scan - kDigitRowFirst + 120));
  }
  if (int f = FunctionKeyIndex(key.scan); f >= 0) return FunctionKey(f, 104, 139);
  if (key.scan == kSpace) return TranslatedKey::Ordinary(' ');
  return {};
}

TranslatedKey CtrlCode(const KeyEvent& key) {
  if (char letter = LetterOf(key.scan); letter != 0) {
    return TranslatedKey::Ordinary(static_cast<uint8_t>(letter - 'a' + 1));
  }
  if (int f = FunctionKeyIndex(key.scan); f >= 0) return FunctionKey(f, 94, 137);
  switch (key.scan) {
    case kTwo:
      return TranslatedKey::Extended(3);
    case kSix:
      return TranslatedKey::Ordinary(30);
    case kMinus:
      return TranslatedKey::Ordinary(31);
    case kLeftBracket:
      return TranslatedKey::Ordinary(27);
    case kBackslash:
      return TranslatedKey::Ordinary(28);
    case kRightBracket:
      return TranslatedKey::Ordinary(29);
    case scan::kEnter:
      return TranslatedKey::Ordinary(10);
    case scan::kBackspace:
      return TranslatedKey::Ordinary(127);
    case scan::kEsc:
      return TranslatedKey::Ordinary(27);
    case kSpace:
      return TranslatedKey::Ordinary(' ');
    case kPrintScreen:
      return TranslatedKey::Extended(114);
    case scan::kLeft:
      return TranslatedKey::Extended(115);
    case scan::kRight:
      return TranslatedKey::Extended(116);
    case scan::kEnd:
      return TranslatedKey::Extended(117);
    case scan::kPgDn:
      return TranslatedKey::Extended(118);
    case scan::kHome:
      return TranslatedKey::Extended(119);
    case scan::kPgUp:
      return TranslatedKey::Extended(132);
    default:
      return {};
  }
}

// Plain keys and keys with Shift.
TranslatedKey ShiftOrPlainCode(const KeyEvent& key, bool shift) {
  if (int f = FunctionKeyIndex(key.scan); f >= 0) {
    return shift ? FunctionKey(f, 84, 135) : FunctionKey(f, 59, 133);
  }
  if (IsEditingKey(key.scan)) {
    // A number-pad key that typed a digit (Num Lock on in the terminal) is that digit.
    if (!key.extended && key.character != 0) return TranslatedKey::Ordinary(key.character);
    return TranslatedKey::Extended(key.scan);
  }
  switch (key.scan) {
    case scan::kEnter:
      return TranslatedKey::Ordinary(13);
    case scan::kBackspace:
      return TranslatedKey::Ordinary(8);
    case scan::kEsc:
      return TranslatedKey::Ordinary(27);
    case scan::kTab:
      return shift ? TranslatedKey::Extended(15) : TranslatedKey::Ordinary(9);
    default:
      break;
  }
  if (key.character != 0) return TranslatedKey::Ordinary(key.character);
  return {};
}

}  // namespace

bool IsLockKey(const KeyEvent& key) {
  return !key.extended && (key.scan == scan::kCapsLock || key.scan == scan::kNumLock ||
                           key.scan == scan::kScrollLock);
}

KeyEvent UnderLocks(const KeyEvent& key, uint8_t shiftState) {
  // With Ctrl or Alt held the key's code does not come from its character.
  if (!key.withoutLocks || (key.modifiers & (shift::kCtrl | shift::kAlt))) return key;
  KeyEvent read = key;
  if (char digit = scan::NumberPadCharacter(key.scan); digit != 0 && !key.extended) {
    if (shiftState & shift::kNumLock) read.character = key.character != 0 ? 0 : digit;
  } else if (shiftState & shift::kCapsLock) {
    uint8_t upper = Cp437Upper(key.character);
    read.character = upper != key.character ? upper : Cp437Lower(key.character);
  }
  return read;
}

TranslatedKey TranslateKey(const KeyEvent& key) {
  if (key.scan == 0)
    return key.character != 0 ? TranslatedKey::Ordinary(key.character) : TranslatedKey{};
  if (key.modifiers & shift::kAlt) return AltCode(key);
  if (key.modifiers & shift::kCtrl) return CtrlCode(key);
  return ShiftOrPlainCode(key, (key.modifiers & shift::kEitherShift) != 0);
}

}  // namespace celbox
