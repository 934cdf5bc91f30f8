// ArtWorx ADF: a version byte, a palette of 64 DAC colours (sixteen of them used, in the EGA's
// order), a font of 256 glyphs 16 pixels high, then cells of 80 columns, a character and an
// attribute each, with sixteen background colours.
#pragma once

#include <string_view>

#include "art/art_image.h"

namespace celbox {

bool LooksLikeArtworx(std::string_view head, uint64_t size);
ArtRead ReadArtworx(std::string_view file);

}  // namespace celbox
