// Code page 437 glyphs in a mirror: the code whose glyph is the mirror image of a code's, for a
// block turned left to right or top to bottom. A code with no such partner is itself.
#pragma once

#include <cstdint>

namespace celbox {

uint8_t MirrorLeftRight(uint8_t code);
uint8_t MirrorTopBottom(uint8_t code);

}  // namespace celbox
