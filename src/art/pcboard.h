// PCBoard: text in code page 437 with the BBS's colour codes: @X and two hex digits (background,
// with blink or bright in its top bit, then foreground), @CLS@ clears the screen, @POS:n@ moves
// to column n. CR LF end lines, a full row wraps at 80, byte 26 ends the picture.
#pragma once

#include <string>
#include <string_view>

#include "art/art_image.h"

namespace celbox {

// An @X code with two hex digits among the bytes.
bool LooksLikePcBoard(std::string_view head);
ArtRead ReadPcBoard(std::string_view file);

// The file with its record dated `date`, which gives the width: a colour code where the colour
// changes, CR LF after each row. Empty, with `error` set, for a picture holding a character the
// text cannot carry (tab, line ends, the end mark).
std::string WritePcBoard(const ArtImage& image, std::string_view date, std::string& error);

}  // namespace celbox
