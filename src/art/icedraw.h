// iCE Draw IDF: a 12-byte header (4, "1.4", the corners of the picture), cells as a character
// and an attribute with runs compressed (1 0, a count, the cell), then a font of 256 glyphs
// 16 pixels high and sixteen DAC colours at the end; sixteen background colours.
#pragma once

#include <string>
#include <string_view>

#include "art/art_image.h"

namespace celbox {

bool LooksLikeIceDraw(std::string_view head);
ArtRead ReadIceDraw(std::string_view file);

// The file with its record dated `date`: runs of four or more equal cells compressed, the
// picture's font (256 glyphs 16 pixels high) and palette (else the VGA's) at the end. Empty,
// with `error` set, for a picture the format cannot hold.
std::string WriteIceDraw(const ArtImage& image, std::string_view date, std::string& error);

}  // namespace celbox
