// Code page 437, the PC's character set, and Unicode: the glyphs shown for the codes 0..255 and
// the codes of typed characters.
#pragma once

#include <cstdint>
#include <string_view>

namespace celbox {

// The glyph of a code: 0 is a blank, 1..31 and 127 are the PC's symbols (the smiley, the hearts,
// the arrows, the house), 32..126 are ASCII.
char32_t Cp437ToUnicode(uint8_t code);

// The same glyph as UTF-8, ready to send.
std::string_view Cp437Utf8(uint8_t code);

// The code of a typed character: ASCII is itself, other characters their code 128..255; -1 when
// code page 437 has no such character.
int UnicodeToCp437(char32_t character);

}  // namespace celbox
