#include "art/art_image.h"

#include <algorithm>

namespace celbox {

void ArtImage::growTo(int rows) {
  if (rows <= height) return;
  height = rows;
  cells.resize(static_cast<std::size_t>(height) * width, Cell{32, 7});
}

ArtBytes SplitSauce(std::string_view file) {
  ArtBytes split;
  split.art = file;
  split.recordOffset = file.size();
  std::size_t taken = 0;
  split.sauce =
      ParseSauce(file.substr(file.size() - std::min(file.size(), kSauceLargestTail)), &taken);
  if (!split.sauce) return split;
  split.recordOffset = file.size() - taken;
  split.art = file.substr(0, split.recordOffset);
  // The end mark belongs to the record, unless the record counts it among the picture's bytes
  // (a binary picture may end on byte 26).
  if (split.art.ends_with('\x1a') && split.sauce->fileSize != split.art.size()) {
    split.art.remove_suffix(1);
  }
  return split;
}

uint32_t SixBitColour(std::string_view rgb) {
  return SixBitChannel(static_cast<uint8_t>(rgb[0])) << 16 |
         SixBitChannel(static_cast<uint8_t>(rgb[1])) << 8 |
         SixBitChannel(static_cast<uint8_t>(rgb[2]));
}

std::string SixBitBytes(uint32_t rgb) {
  std::string out;
  for (int shift : {16, 8, 0}) out += static_cast<char>(((rgb >> shift) & 0xFF) >> 2);
  return out;
}

int RowsFor(std::size_t cells, int width) {
  return static_cast<int>((cells + static_cast<std::size_t>(width) - 1) / width);
}

SauceRecord DescribingRecord(const std::optional<SauceRecord>& kept, std::string_view date,
                             std::size_t fileSize, uint8_t dataType, uint8_t fileType) {
  SauceRecord record;
  if (kept) {
    record.title = kept->title;
    record.author = kept->author;
    record.group = kept->group;
    record.comments = kept->comments;
    // Font names and flags of one kind of file say nothing of another.
    if (kept->dataType == dataType) {
      record.tInfoS = kept->tInfoS;
      record.flags = kept->flags;
    }
  }
  record.date = std::string(date);
  record.fileSize = static_cast<uint32_t>(fileSize);
  record.dataType = dataType;
  record.fileType = fileType;
  record.tInfo1 = record.tInfo2 = record.tInfo3 = record.tInfo4 = 0;
  return record;
}

uint8_t DrawnFlags(uint8_t kept, bool ice) {
  return static_cast<uint8_t>((kept & ~(kSauceIceColours | kSauceLetterSpacingMask)) |
                              kSauceEightPixels | (ice ? kSauceIceColours : 0));
}

void EndWithCharacterRecord(std::string& out, const ArtImage& image, std::string_view date,
                            uint8_t fileType) {
  SauceRecord record = DescribingRecord(image.sauce, date, out.size(), kSauceCharacter, fileType);
  record.tInfo1 = static_cast<uint16_t>(image.width);
  record.tInfo2 = static_cast<uint16_t>(image.height);
  record.flags = DrawnFlags(record.flags, image.ice);
  out += '\x1a';
  out += EncodeSauce(record);
}

}  // namespace celbox
