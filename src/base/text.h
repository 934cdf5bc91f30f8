// Small text helpers shared by every layer.
#pragma once

#include <string>

namespace celbox {

// The one-character string of a code page 437 code.
inline std::string OneChar(int code) {
  return std::string(1, static_cast<char>(code));
}

}  // namespace celbox
