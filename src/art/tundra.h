// TundraDraw: 24, "TUNDRA24", then a stream of cells 80 columns wide: a character paints the next
// cell; 1 moves to a row and column, and 2, 4 and 6 give the next character a 24-bit foreground,
// background or both. The colours become the picture's palette of sixteen.
#pragma once

#include <string>
#include <string_view>

#include "art/art_image.h"

namespace celbox {

bool LooksLikeTundra(std::string_view head);
ArtRead ReadTundra(std::string_view file);
// The file with its record dated `date`: every cell of 80 columns (a narrower picture is filled
// with blanks), a colour command where a colour changes, in the 24-bit colours of the picture's
// palette (else the VGA's). A reader makes its own palette of the colours, so the numbers of
// the colours may come back otherwise, the colours themselves do not. Empty, with `error` set,
// for a picture wider than 80 columns.
std::string WriteTundra(const ArtImage& image, std::string_view date, std::string& error);

}  // namespace celbox
