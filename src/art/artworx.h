// ArtWorx ADF: a version byte, a palette of 64 DAC colours (sixteen of them used, in the EGA's
// order), a font of 256 glyphs 16 pixels high, then cells of 80 columns, a character and an
// attribute each, with sixteen background colours.
#pragma once

#include <string>
#include <string_view>

#include "art/art_image.h"

namespace celbox {

bool LooksLikeArtworx(std::string_view head, uint64_t size);
ArtRead ReadArtworx(std::string_view file);

// The file with its record dated `date`: 80 columns (a narrower picture is filled with blanks),
// the picture's palette (else the VGA's) and its font, which must be 256 glyphs 16 pixels high.
// Empty, with `error` set, for a picture the format cannot hold.
std::string WriteArtworx(const ArtImage& image, std::string_view date, std::string& error);

}  // namespace celbox
