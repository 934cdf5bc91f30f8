// PCBoard: text in code page 437 with the BBS's colour codes: @X and two hex digits (background,
// with blink or bright in its top bit, then foreground), @CLS@ clears the screen, @POS:n@ moves
// to column n. CR LF end lines, a full row wraps at 80, byte 26 ends the picture.
#pragma once

#include <string_view>

#include "art/art_image.h"

namespace celbox {

// An @X code with two hex digits among the bytes.
bool LooksLikePcBoard(std::string_view head);
ArtRead ReadPcBoard(std::string_view file);

}  // namespace celbox
