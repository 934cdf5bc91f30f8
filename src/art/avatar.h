// Avatar (AVT/0 and the parameters of AVT/0+): code page 437 text with commands after ^V (22):
// ^A colour, ^B blink, ^C-^F cursor up, down, left, right, ^G clear to the row's end, ^H row and
// column; ^Y repeats a character, ^L clears the screen. CR LF end lines, a full row wraps at 80,
// byte 26 ends the picture where a character would be.
#pragma once

#include <string>
#include <string_view>

#include "art/art_image.h"

namespace celbox {

// A ^V ^A colour command among the bytes.
bool LooksLikeAvatar(std::string_view head);
ArtRead ReadAvatar(std::string_view file);

// The file with its record dated `date`, which gives the width: ^V^A (and ^V^B for blink) where
// the colour changes, ^Y for runs and for the characters that are commands, CR LF after each
// row. Every picture fits; `error` is for the writers' common form.
std::string WriteAvatar(const ArtImage& image, std::string_view date, std::string& error);

}  // namespace celbox
