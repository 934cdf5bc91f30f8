// iCE Draw IDF: a 12-byte header (4, "1.4", the corners of the picture), cells as a character
// and an attribute with runs compressed (1 0, a count, the cell), then a font of 256 glyphs
// 16 pixels high and sixteen DAC colours at the end; sixteen background colours.
#pragma once

#include <string_view>

#include "art/art_image.h"

namespace celbox {

bool LooksLikeIceDraw(std::string_view head);
ArtRead ReadIceDraw(std::string_view file);

}  // namespace celbox
