// Small text helpers shared by every layer.
#pragma once

#include <string>
#include <string_view>

namespace celbox {

// The one-character string of a code page 437 code.
inline std::string OneChar(int code) {
  return std::string(1, static_cast<char>(code));
}

// a..z as A..Z; every other code as it is (DOS names and keys are upper-cased in ASCII only).
inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The DOS name ends in `extension` (its dot included), in either case; trailing blanks aside.
inline bool HasExtension(std::string_view name, std::string_view extension) {
  name = name.substr(0, name.find_last_not_of(' ') + 1);
  if (name.size() < extension.size()) return false;
  std::string_view tail = name.substr(name.size() - extension.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (AsciiUpper(tail[i]) != AsciiUpper(extension[i])) return false;
  }
  return true;
}

}  // namespace celbox
