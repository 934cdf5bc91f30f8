// Small text helpers shared by every layer.
#pragma once

#include <string>

namespace celbox {

// The one-character string of a code page 437 code.
inline std::string OneChar(int code) {
  return std::string(1, static_cast<char>(code));
}

// a..z as A..Z; every other code as it is (DOS names and keys are upper-cased in ASCII only).
inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace celbox
