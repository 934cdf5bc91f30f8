// Characters that code page 437 lacks, shown as the glyph of its nearest shape: the eighth blocks
// as half blocks or the full one, rounded and heavy box corners as the square single ones,
// quadrants and sextants as the nearest block, Braille as the shade of its density.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace celbox {

// The code whose glyph is nearest to `character`'s shape, or -1 when none is close (then "?"
// stands for it). Only for characters without a twin of their own (Cp437CodeOf gives -1).
int NearestCp437Code(char32_t character);

// How many characters of a picture were shown otherwise than as themselves.
struct GlyphsApproximated {
  uint64_t nearest = 0;  // as the nearest glyph
  uint64_t unknown = 0;  // as "?": none is near
  // The notices a retrieve gives of them: none when every character had its twin.
  std::vector<std::string> notices() const;
};

// The code page 437 code that shows `character`: its twin, else the nearest glyph, else "?",
// counted in `counts`.
uint8_t Cp437CodeShowing(char32_t character, GlyphsApproximated& counts);

// UTF-8 text as code page 437 by Cp437CodeShowing; a character cut off at the end is dropped.
// False when the text is not UTF-8.
bool Utf8ToCp437Nearest(std::string_view text, std::string& out, GlyphsApproximated& counts);

}  // namespace celbox
