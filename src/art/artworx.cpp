#include "art/artworx.h"

#include <algorithm>
#include <array>

#include "base/pc_colours.h"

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

std::string WriteArtworx(const ArtImage& image, std::string_view date, std::string& error) {
  if (image.width > kWidth) {
    error = "an ArtWorx file is " + std::to_string(kWidth) + " columns wide, not " +
            std::to_string(image.width);
    return "";
  }
  if (!image.font) {
    error = "an ArtWorx file carries its font, and the drawing has none: save it as .XB or .ANS";
    return "";
  }
  if (image.font->glyphs != 256 || image.font->height != 16) {
    error = "an ArtWorx font is 256 glyphs 16 pixels high, not " +
            std::to_string(image.font->glyphs) + " of " + std::to_string(image.font->height);
    return "";
  }
  std::string out(1, '\x01');
  // The EGA's 64 colours, two bits a channel, with the sixteen text colours in their registers.
  std::array<std::string, 64> dac;
  for (int i = 0; i < 64; ++i) {
    for (int channel : {2, 1, 0}) {
      const int value = ((i >> channel) & 1) * 42 + ((i >> (channel + 3)) & 1) * 21;
      dac[i] += static_cast<char>(value);
    }
  }
  const ArtPalette palette = image.palette.value_or(kVgaRgb);
  for (int i = 0; i < 16; ++i) dac[kEgaRegisters[i]] = SixBitBytes(palette[i]);
  for (const std::string& rgb : dac) out += rgb;
  out += image.font->bitmap;
  out.reserve(out.size() + static_cast<std::size_t>(kWidth) * image.height * 2 + 256);
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < kWidth; ++column) {
      Cell cell = column < image.width ? image.at(row, column) : Cell{32, 7};
      out += static_cast<char>(cell.ch);
      out += static_cast<char>(cell.attr);
    }
  }
  // No record type names ArtWorx: the record says none, and the name and bytes tell the format.
  SauceRecord record = DescribingRecord(image.sauce, date, out.size(), 0, 0);
  out += '\x1a';
  out += EncodeSauce(record);
  return out;
}

}  // namespace celbox
