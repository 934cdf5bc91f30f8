// XBin: an 11-byte header ("XBIN", 26, width, height, font height, flags), an optional palette of
// sixteen DAC colours, an optional font of 256 or 512 glyphs, then the cells, a character and an
// attribute each, plain or run-length compressed.
#pragma once

#include <string>
#include <string_view>

#include "art/art_image.h"

namespace celbox {

bool LooksLikeXBin(std::string_view head);
ArtRead ReadXBin(std::string_view file);
// The file: compressed, with the picture's palette and font when it has them, non-blink in iCE
// colours, and its SAUCE record dated `date`.
std::string WriteXBin(const ArtImage& image, std::string_view date);

// What a file's header promises beside what it holds: empty when they agree.
std::string XBinSizeFinding(std::string_view art);

}  // namespace celbox
