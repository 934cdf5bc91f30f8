// TundraDraw: 24, "TUNDRA24", then a stream of cells 80 columns wide: a character paints the next
// cell; 1 moves to a row and column, and 2, 4 and 6 give the next character a 24-bit foreground,
// background or both. The colours become the picture's palette of sixteen.
#pragma once

#include <string_view>

#include "art/art_image.h"

namespace celbox {

bool LooksLikeTundra(std::string_view head);
ArtRead ReadTundra(std::string_view file);

}  // namespace celbox
