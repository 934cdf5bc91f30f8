// Small pictures in the art world's formats, made byte by byte as each format lays them out, for
// the readers' tests: a test builds what it reads, so no one's art lies in the tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art/art_image.h"
#include "base/sauce.h"

namespace celbox::fixtures {

inline std::string Word(int value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
inline std::string BigEndian32(uint32_t value) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
  return out;
}

// A picture of `width` x `height` cells whose every cell differs from its neighbours: characters
// from `firstCode` up (all 256 codes come round), attributes stepping through all 256.
inline ArtImage Pattern(int width, int height, int firstCode = 0, int attrStep = 37) {
  ArtImage image;
  image.width = width;
  image.growTo(height);
  for (std::size_t i = 0; i < image.cells.size(); ++i) {
    image.cells[i] = {static_cast<uint8_t>(firstCode + i), static_cast<uint8_t>(i * attrStep + 7)};
  }
  return image;
}

inline std::string Pairs(const std::vector<Cell>& cells) {
  std::string out;
  for (Cell cell : cells) {
    out += static_cast<char>(cell.ch);
    out += static_cast<char>(cell.attr);
  }
  return out;
}

// A font whose glyph c is a pattern of its own, so that a glyph drawn from the wrong place shows.
inline std::string TestFont(int height, int glyphs, int seed = 0) {
  std::string bitmap;
  for (int c = 0; c < glyphs; ++c) {
    for (int y = 0; y < height; ++y)
      bitmap += static_cast<char>((c * 7 + y * 13 + seed) * 29 % 251);
  }
  return bitmap;
}

// Sixteen DAC colours (0..63 a channel) unlike the VGA's.
inline std::string TestDac(int seed = 0) {
  std::string dac;
  for (int i = 0; i < 48; ++i) dac += static_cast<char>((i * 11 + seed) % 64);
  return dac;
}

inline std::string XBinHeader(int width, int height, int fontHeight, uint8_t flags) {
  return std::string("XBIN\x1a", 5) + Word(width) + Word(height) + static_cast<char>(fontHeight) +
         static_cast<char>(flags);
}

// ADF: version 1, 64 DAC colours, a font, the cells of 80 columns.
inline std::string Artworx(const std::vector<Cell>& cells, int seed = 0) {
  std::string palette;
  for (int i = 0; i < 192; ++i) palette += static_cast<char>((i * 5 + seed) % 64);
  return std::string(1, '\x01') + palette + TestFont(16, 256, seed) + Pairs(cells);
}

// IDF: the header with the right corner at `width - 1`, the cell data as given, font, palette.
inline std::string IceDraw(int width, int height, const std::string& data, int seed = 0) {
  return std::string(
             "\x04"
             "1.4",
             4) +
         Word(0) + Word(0) + Word(width - 1) + Word(height - 1) + data + TestFont(16, 256, seed) +
         TestDac(seed);
}
inline std::string IceDrawRun(int count, Cell cell) {
  return std::string("\x01\x00", 2) + Word(count) + static_cast<char>(cell.ch) +
         static_cast<char>(cell.attr);
}

inline std::string TundraHeader() {
  return std::string("\x18TUNDRA24", 9);
}
inline std::string TundraColour(uint8_t command, char ch, uint32_t first, uint32_t second = 0) {
  std::string out{static_cast<char>(command), ch};
  out += BigEndian32(first);
  if (command == 6) out += BigEndian32(second);
  return out;
}
inline std::string TundraMove(uint32_t row, uint32_t column) {
  return "\x01" + BigEndian32(row) + BigEndian32(column);
}

// The file with an end mark and a record of this type and width after it.
inline std::string WithSauce(const std::string& art, uint8_t dataType, uint8_t fileType,
                             uint16_t width = 0, uint8_t flags = 0) {
  SauceRecord record;
  record.title = "Test";
  record.fileSize = static_cast<uint32_t>(art.size());
  record.dataType = dataType;
  record.fileType = fileType;
  record.tInfo1 = width;
  record.flags = flags;
  return art + '\x1a' + EncodeSauce(record);
}

}  // namespace celbox::fixtures
