// What would make other programs show an art file otherwise than it was made: a SAUCE record
// that misdescribes the file, a binary picture whose bytes disagree with its size, rows that DOS
// and terminals wrap differently.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace celbox {

struct ArtFinding {
  std::string what;    // "SAUCE FileSize"
  std::string detail;  // "says 1234, the picture's bytes are 1233"
};

// `name` is the file's name (its extension tells a BIN), `file` all its bytes.
std::vector<ArtFinding> CheckArtFile(std::string_view name, std::string_view file);

}  // namespace celbox
