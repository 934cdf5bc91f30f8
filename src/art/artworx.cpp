#include "art/artworx.h"

#include <algorithm>
#include <array>

namespace celbox {

namespace {

constexpr std::size_t kPaletteBytes = 64 * 3;
constexpr std::size_t kFontBytes = 256 * 16;
constexpr std::size_t kDataOffset = 1 + kPaletteBytes + kFontBytes;
constexpr int kWidth = 80;
// The palette registers the sixteen text colours use on an EGA or VGA.
constexpr std::array<int, 16> kEgaRegisters = {0,  1,  2,  3,  4,  5,  20, 7,
                                               56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

bool LooksLikeArtworx(std::string_view head, uint64_t size) {
  if (size < kDataOffset || head.size() < 1 + kPaletteBytes || head[0] != 1) return false;
  // Every palette byte a DAC value.
  return std::all_of(head.begin() + 1, head.begin() + 1 + kPaletteBytes,
                     [](char c) { return static_cast<uint8_t>(c) < 64; });
}

ArtRead ReadArtworx(std::string_view file) {
  ArtRead read;
  ArtBytes split = SplitSauce(file);
  if (split.art.size() < kDataOffset) {
    read.error = "it is too short for the palette and font of an ArtWorx file";
    return read;
  }
  ArtImage image;
  image.width = kWidth;
  image.ice = true;  // the format's backgrounds are sixteen colours
  image.sauce = split.sauce;
  ArtPalette palette;
  for (int i = 0; i < 16; ++i) {
    palette[i] = SixBitColour(split.art.substr(1 + 3 * kEgaRegisters[i], 3));
  }
  image.palette = palette;
  image.font = ArtFont{16, 256, std::string(split.art.substr(1 + kPaletteBytes, kFontBytes))};
  std::string_view data = split.art.substr(kDataOffset);
  const std::size_t cells = (data.size() + 1) / 2;
  if (RowsFor(cells, kWidth) > kArtMostRows) {
    read.error = "it has more than " + std::to_string(kArtMostRows) + " rows";
    read.tooLarge = true;
    return read;
  }
  image.growTo(RowsFor(cells, kWidth));
  for (std::size_t i = 0; i < cells; ++i) {
    image.cells[i].ch = static_cast<uint8_t>(data[2 * i]);
    if (2 * i + 1 < data.size()) image.cells[i].attr = static_cast<uint8_t>(data[2 * i + 1]);
  }
  if (data.size() % 2 != 0) {
    read.notices.push_back("its last character has no colour byte; it is shown grey on black");
  }
  read.image = std::move(image);
  return read;
}

}  // namespace celbox
