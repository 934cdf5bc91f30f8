// The glyphs of code page 437 on a terminal that is not in UTF-8: a Latin-1 character where it
// has the glyph, a piece of the line-drawing set (the VT100's special graphics, which every
// terminal of the xterm family keeps in any locale) for the box and line characters, else the
// nearest ASCII character.
#pragma once

#include <cstdint>

namespace celbox {

struct NarrowGlyph {
  char byte;         // the byte to send
  bool lineDrawing;  // sent with the line-drawing set in force (ESC ( 0), else ASCII (ESC ( B)
};

NarrowGlyph NarrowGlyphOf(uint8_t code);

}  // namespace celbox
