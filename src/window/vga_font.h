// The PC's 8 x 16 text-mode glyphs for the 256 codes of code page 437, rasterised once at start
// from a TrueType copy of the VGA font. Its outlines are squares of pixels on the grid of 16
// pixels to the em, which a reader of its own fills exactly: no font library is loaded for it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace celbox {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// Sixteen rows of eight pixels, top row first; bit 7 is the leftmost pixel.
using Glyph = std::array<uint8_t, kGlyphHeight>;

class VgaFont {
 public:
  // Debian's fonts-pc package installs it here.
  static constexpr const char* kDefaultPath = "/usr/share/fonts/pc/Px_IBM_VGA8.ttf";

  // Rasterises the font file at 16 pixels per em. Returns nothing, with the reason in `error`,
  // when the file cannot be read or is not an 8 x 16 pixel font covering code page 437 (one with
  // curves, or glyphs made of others, is none).
  static std::optional<VgaFont> Load(const std::string& path, std::string& error);

  const Glyph& glyph(uint8_t code) const { return glyphs_[code]; }
  bool pixel(uint8_t code, int x, int y) const { return (glyphs_[code][y] >> (7 - x)) & 1; }

 private:
  std::array<Glyph, 256> glyphs_{};
};

}  // namespace celbox
