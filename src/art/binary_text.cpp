#include "art/binary_text.h"

namespace celbox {

int BinWidth(const std::optional<SauceRecord>& sauce) {
  if (sauce && sauce->dataType == kSauceBinaryText && sauce->fileType > 0) {
    return 2 * sauce->fileType;
  }
  return kBinDefaultWidth;
}

ArtRead ReadBin(std::string_view file) {
  ArtRead read;
  ArtBytes split = SplitSauce(file);
  if (split.art.empty()) {
    read.error = "it holds no cells";
    return read;
  }
  ArtImage image;
  image.width = BinWidth(split.sauce);
  image.sauce = split.sauce;
  image.ice = split.sauce && (split.sauce->flags & kSauceIceColours);
  const std::size_t cells = (split.art.size() + 1) / 2;
  if (RowsFor(cells, image.width) > kArtMostRows) {
    read.error = "it has " + std::to_string(RowsFor(cells, image.width)) + " rows of " +
                 std::to_string(image.width) + ", more than " + std::to_string(kArtMostRows);
    read.tooLarge = true;
    return read;
  }
  image.growTo(RowsFor(cells, image.width));
  for (std::size_t i = 0; i < cells; ++i) {
    Cell& cell = image.cells[i];
    cell.ch = static_cast<uint8_t>(split.art[2 * i]);
    if (2 * i + 1 < split.art.size()) cell.attr = static_cast<uint8_t>(split.art[2 * i + 1]);
  }
  if (cells % image.width != 0) {
    read.notices.push_back("its " + std::to_string(cells) + " cells are not whole rows of " +
                           std::to_string(image.width) + "; the last row is filled with blanks");
  }
  if (split.art.size() % 2 != 0) {
    read.notices.push_back("its last character has no colour byte; it is shown grey on black");
  }
  read.image = std::move(image);
  return read;
}

std::string WriteBin(const ArtImage& image, std::string_view date, bool& widened,
                     std::string& error) {
  widened = image.width % 2 != 0;
  const int width = image.width + (widened ? 1 : 0);
  if (width > kBinMostColumns) {
    error = "a BIN file holds at most " + std::to_string(kBinMostColumns) + " columns, not " +
            std::to_string(image.width);
    return "";
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(width) * image.height * 2 + 256);
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < width; ++column) {
      Cell cell = column < image.width ? image.at(row, column) : Cell{32, 7};
      out += static_cast<char>(cell.ch);
      out += static_cast<char>(cell.attr);
    }
  }
  SauceRecord record = DescribingRecord(image.sauce, date, out.size(), kSauceBinaryText,
                                        static_cast<uint8_t>(width / 2));
  if (record.tInfoS.empty()) record.tInfoS = "IBM VGA";
  record.flags = DrawnFlags(record.flags, image.ice);
  return out + '\x1a' + EncodeSauce(record);
}

}  // namespace celbox
