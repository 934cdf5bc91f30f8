#include "linux/us_layout.h"

#include <string_view>

namespace celbox {

namespace {

struct KeyRow {
  uint8_t firstScan;
  std::string_view plain;
  std::string_view shifted;
};

// The character rows of the US layout, each a run of consecutive scan codes.
constexpr KeyRow kKeyRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", ""},
};

}  // namespace

KeyEvent KeyForCharacter(uint8_t character) {
  KeyEvent key;
  key.character = character;
  switch (character) {
    case 13:
      key.scan = scan::kEnter;
      return key;
    case 9:
      key.scan = scan::kTab;
      return key;
    case 8:
    case 127:
      key.scan = scan::kBackspace;
      key.character = 8;
      return key;
    case 27:
      key.scan = scan::kEsc;
      return key;
    default:
      break;
  }
  if (character >= 1 && character <= 26) {
    key = KeyForCharacter(static_cast<uint8_t>('a' + character - 1));
    key.character = character;
    key.modifiers = shift::kCtrl;
    return key;
  }
  for (const KeyRow& row : kKeyRows) {
    if (std::size_t i = row.plain.find(static_cast<char>(character)); i != std::string_view::npos) {
      key.scan = static_cast<uint8_t>(row.firstScan + i);
      return key;
    }
    if (std::size_t i = row.shifted.find(static_cast<char>(character));
        i != std::string_view::npos) {
      key.scan = static_cast<uint8_t>(row.firstScan + i);
      key.modifiers = shift::kLeftShift;
      return key;
    }
  }
  return key;  // no key of its own: scan code 0
}

}  // namespace celbox
