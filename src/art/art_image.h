// A picture of character cells as the art world's files hold it: any width and height, each cell
// a code page 437 character and a PC attribute, with the palette, the font and the SAUCE record
// a file may bring. What the readers of the binary and BBS formats make, and their writers take.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/sauce.h"
#include "ports/display.h"

namespace celbox {

// The largest picture a file may hold here; a larger one is refused, never cut without a word.
inline constexpr int kArtMostColumns = 3000;
inline constexpr int kArtMostRows = 20000;

// Sixteen colours as 0xRRGGBB, by PC colour number: a file's own palette, which a VGA loads.
using ArtPalette = std::array<uint32_t, 16>;

// A file's own font: a byte a pixel row, bit 7 leftmost, eight pixels wide.
struct ArtFont {
  int height = 16;     // pixel rows of a glyph, 1 to 32
  int glyphs = 256;    // 512: attribute bit 3 picks the second 256, and the foreground has eight
  std::string bitmap;  // glyphs * height bytes
  friend bool operator==(const ArtFont&, const ArtFont&) = default;
};

struct ArtImage {
  int width = 80;
  int height = 0;
  std::vector<Cell> cells;  // height rows of width cells, top to bottom
  // Bit 7 of an attribute is a bright background, not blink.
  bool ice = false;
  std::optional<ArtPalette> palette;
  std::optional<ArtFont> font;
  std::optional<SauceRecord> sauce;

  Cell& at(int row, int column) { return cells[static_cast<std::size_t>(row) * width + column]; }
  const Cell& at(int row, int column) const {
    return cells[static_cast<std::size_t>(row) * width + column];
  }
  // Rows of blanks in grey on black added up to `rows`.
  void growTo(int rows);
  friend bool operator==(const ArtImage&, const ArtImage&) = default;
};

// What a reader made of a file: the picture, or why there is none; and what the user should hear
// of it (a file that ends early, bytes it holds beyond its picture).
struct ArtRead {
  std::optional<ArtImage> image;
  std::string error;
  // The error is the size: the picture needs more than the largest drawing.
  bool tooLarge = false;
  std::vector<std::string> notices;
};

// A file split at its SAUCE record: the bytes of the picture (without the end mark 26 that comes
// before a record, unless the record's FileSize counts it) and the record.
struct ArtBytes {
  std::string_view art;
  std::optional<SauceRecord> sauce;
  // Where the record (or its comment block) starts; the file's size when there is none.
  std::size_t recordOffset = 0;
};
ArtBytes SplitSauce(std::string_view file);

// Sauce constants the formats share.
inline constexpr uint8_t kSauceCharacter = 1;
inline constexpr uint8_t kSauceBinaryText = 5;
inline constexpr uint8_t kSauceXBin = 6;
inline constexpr uint8_t kSauceAnsiType = 1;
inline constexpr uint8_t kSaucePcBoardType = 4;
inline constexpr uint8_t kSauceAvatarType = 5;
inline constexpr uint8_t kSauceTundraType = 8;
// TFlags bits 1-2, the letter spacing: 01 is the 8-pixel cell that the window and pictures draw.
inline constexpr uint8_t kSauceLetterSpacingMask = 0b110;
inline constexpr uint8_t kSauceEightPixels = 0b010;

// A VGA DAC value (0 to 63) as an 8-bit channel, as the VGA's converter shows it.
inline uint32_t SixBitChannel(uint8_t value) {
  value &= 63;
  return static_cast<uint32_t>(value << 2 | value >> 4);
}
// Three DAC bytes (red, green, blue) as 0xRRGGBB.
uint32_t SixBitColour(std::string_view rgb);
// 0xRRGGBB as three DAC bytes, the nearest the VGA holds.
std::string SixBitBytes(uint32_t rgb);

// The rows to load for a picture of `cells` cells `width` wide: whole rows and one for a part.
int RowsFor(std::size_t cells, int width);

// The record a writer appends: the picture's own (credits and comments kept) or a new one, dated
// `date` (CCYYMMDD), with its size, type and the numbers that describe the bytes written.
SauceRecord DescribingRecord(const std::optional<SauceRecord>& kept, std::string_view date,
                             std::size_t fileSize, uint8_t dataType, uint8_t fileType);
// A record's flags as the window and --png draw the picture: 8-pixel cells, iCE colours where
// it has them; the other flags as `kept` has them.
uint8_t DrawnFlags(uint8_t kept, bool ice);
// Ends a stream of characters and commands (PCBoard, Avatar) with its record: the picture's
// width and height, the flags as drawn, after the end-of-file byte.
void EndWithCharacterRecord(std::string& out, const ArtImage& image, std::string_view date,
                            uint8_t fileType);

}  // namespace celbox
