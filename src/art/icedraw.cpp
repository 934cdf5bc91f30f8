#include "art/icedraw.h"

namespace celbox {

namespace {

constexpr std::string_view kId(
    "\x04"
    "1.4",
    4);
constexpr std::size_t kHeader = 12;
constexpr std::size_t kFontBytes = 256 * 16;
constexpr std::size_t kPaletteBytes = 48;

int Word(std::string_view bytes, std::size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

}  // namespace

bool LooksLikeIceDraw(std::string_view head) {
  return head.starts_with(kId);
}

ArtRead ReadIceDraw(std::string_view file) {
  ArtRead read;
  ArtBytes split = SplitSauce(file);
  std::string_view art = split.art;
  if (art.size() < kHeader + kFontBytes + kPaletteBytes || !art.starts_with(kId)) {
    read.error = "it is too short for the header, font and palette of an iCE Draw file";
    return read;
  }
  // The right corner's column; the left one is 0 in the files the program wrote.
  const int width = Word(art, 8) + 1;
  if (width > kArtMostColumns) {
    read.error = "it is " + std::to_string(width) + " columns wide, more than " +
                 std::to_string(kArtMostColumns);
    read.tooLarge = true;
    return read;
  }
  ArtImage image;
  image.width = width;
  image.ice = true;
  image.sauce = split.sauce;
  const std::size_t fontAt = art.size() - kFontBytes - kPaletteBytes;
  image.font = ArtFont{16, 256, std::string(art.substr(fontAt, kFontBytes))};
  ArtPalette palette;
  for (int i = 0; i < 16; ++i)
    palette[i] = SixBitColour(art.substr(fontAt + kFontBytes + 3 * i, 3));
  image.palette = palette;

  std::string_view data = art.substr(kHeader, fontAt - kHeader);
  const std::size_t most = static_cast<std::size_t>(width) * kArtMostRows;
  std::size_t at = 0;
  bool cut = false;
  while (at + 1 < data.size()) {
    Cell cell{static_cast<uint8_t>(data[at]), static_cast<uint8_t>(data[at + 1])};
    std::size_t count = 1;
    if (cell.ch == 1 && cell.attr == 0) {
      if (at + 6 > data.size()) break;  // a run cut off by the font
      count = static_cast<std::size_t>(Word(data, at + 2));
      cell = {static_cast<uint8_t>(data[at + 4]), static_cast<uint8_t>(data[at + 5])};
      at += 6;
    } else {
      at += 2;
    }
    if (image.cells.size() + count > most) {
      cut = true;
      break;
    }
    image.cells.insert(image.cells.end(), count, cell);
  }
  if (cut) {
    read.error = "it has more than " + std::to_string(kArtMostRows) + " rows";
    read.tooLarge = true;
    return read;
  }
  // The cells run on from row to row; the last row is filled up with blanks.
  image.growTo(RowsFor(image.cells.size(), width));
  if (at < data.size()) {
    read.notices.push_back(std::to_string(data.size() - at) +
                           " bytes before the font were not loaded");
  }
  read.image = std::move(image);
  return read;
}

}  // namespace celbox
