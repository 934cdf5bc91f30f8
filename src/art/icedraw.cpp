#include "art/icedraw.h"

#include <algorithm>

#include "base/pc_colours.h"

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

void AppendWord(std::string& out, std::size_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// Runs shorter than this take no fewer bytes as a run.
constexpr std::size_t kShortestRun = 4;
// The count is a word, but some readers take only its low byte.
constexpr std::size_t kLongestRun = 255;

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

std::string WriteIceDraw(const ArtImage& image, std::string_view date, std::string& error) {
  // The right corner is a word, and the reader takes no wider picture.
  if (image.width > kArtMostColumns) {
    error = "an iCE Draw file here is at most " + std::to_string(kArtMostColumns) +
            " columns wide, not " + std::to_string(image.width);
    return "";
  }
  if (!image.font) {
    error = "an iCE Draw file carries its font, and the drawing has none: save it as .XB or .ANS";
    return "";
  }
  if (image.font->glyphs != 256 || image.font->height != 16) {
    error = "an iCE Draw font is 256 glyphs 16 pixels high, not " +
            std::to_string(image.font->glyphs) + " of " + std::to_string(image.font->height);
    return "";
  }
  std::string out(kId);
  AppendWord(out, 0);
  AppendWord(out, 0);
  AppendWord(out, static_cast<std::size_t>(image.width - 1));
  AppendWord(out, static_cast<std::size_t>(std::max(image.height, 1) - 1));
  const std::vector<Cell>& cells = image.cells;
  for (std::size_t at = 0; at < cells.size();) {
    const Cell cell = cells[at];
    std::size_t run = 1;
    while (at + run < cells.size() && run < kLongestRun && cells[at + run] == cell) ++run;
    // A cell of character 1 is written as a run of one: some readers take any 1 for the mark.
    if (run >= kShortestRun || cell.ch == 1) {
      if (run < kShortestRun) run = 1;
      out += '\x01';
      out += '\x00';
      AppendWord(out, run);
    } else {
      run = 1;
    }
    out += static_cast<char>(cell.ch);
    out += static_cast<char>(cell.attr);
    at += run;
  }
  out += image.font->bitmap;
  const ArtPalette palette = image.palette.value_or(kVgaRgb);
  for (uint32_t rgb : palette) out += SixBitBytes(rgb);
  SauceRecord record = DescribingRecord(image.sauce, date, out.size(), 0, 0);
  out += '\x1a';
  out += EncodeSauce(record);
  return out;
}

}  // namespace celbox
