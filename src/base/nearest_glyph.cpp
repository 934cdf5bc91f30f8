#include "base/nearest_glyph.h"

#include <array>
#include <bit>
#include <cstdint>

#include "base/cp437.h"

namespace celbox {

namespace {

constexpr int kBlank = 32, kFull = 219, kLower = 220, kLeft = 221, kRight = 222, kUpper = 223;
constexpr int kLight = 176, kMedium = 177, kDark = 178;
constexpr int kHorizontal = 196, kVertical = 179;

// Single characters beside their stand-ins.
struct Stand {
  char32_t character;
  int code;
};
constexpr Stand kStands[] = {
    // Eighth blocks: the lower ones, the left ones, the upper and right single eighths.
    {0x2581, kLower},
    {0x2582, kLower},
    {0x2583, kLower},
    {0x2585, kLower},
    {0x2586, kFull},
    {0x2587, kFull},
    {0x2589, kFull},
    {0x258A, kFull},
    {0x258B, kLeft},
    {0x258D, kLeft},
    {0x258E, kLeft},
    {0x258F, kLeft},
    {0x2594, kUpper},
    {0x2595, kRight},
    // Quadrants: one quadrant as the half it lies in, three as the full block, two across as
    // the medium shade.
    {0x2596, kLower},
    {0x2597, kLower},
    {0x2598, kUpper},
    {0x259D, kUpper},
    {0x2599, kFull},
    {0x259B, kFull},
    {0x259C, kFull},
    {0x259F, kFull},
    {0x259A, kMedium},
    {0x259E, kMedium},
    // Rounded corners.
    {0x256D, 218},
    {0x256E, 191},
    {0x256F, 217},
    {0x2570, 192},
    // Heavy and dashed lines as light ones.
    {0x2501, kHorizontal},
    {0x2503, kVertical},
    {0x250F, 218},
    {0x2513, 191},
    {0x2517, 192},
    {0x251B, 217},
    {0x2523, 195},
    {0x252B, 180},
    {0x2533, 194},
    {0x253B, 193},
    {0x254B, 197},
    {0x2504, kHorizontal},
    {0x2505, kHorizontal},
    {0x2508, kHorizontal},
    {0x2509, kHorizontal},
    {0x254C, kHorizontal},
    {0x254D, kHorizontal},
    {0x2574, kHorizontal},
    {0x2576, kHorizontal},
    {0x2578, kHorizontal},
    {0x257A, kHorizontal},
    {0x257C, kHorizontal},
    {0x257E, kHorizontal},
    {0x2506, kVertical},
    {0x2507, kVertical},
    {0x250A, kVertical},
    {0x250B, kVertical},
    {0x254E, kVertical},
    {0x254F, kVertical},
    {0x2575, kVertical},
    {0x2577, kVertical},
    {0x2579, kVertical},
    {0x257B, kVertical},
    {0x257D, kVertical},
    {0x257F, kVertical},
    // Diagonals.
    {0x2571, '/'},
    {0x2572, '\\'},
    {0x2573, 'X'},
    // Typographic marks.
    {0x2018, '\''},
    {0x2019, '\''},
    {0x201C, '"'},
    {0x201D, '"'},
    {0x2013, '-'},
    {0x2014, '-'},
    {0x2212, '-'},
    {0x00A0, kBlank},
};

// A sextant (2 x 3 cells) or a quadrant-like pattern as the nearest of the blocks, counted on a
// grid of 2 x 6: each of the six cells covers two rows of it.
int NearestBlock(unsigned sextantBits) {
  struct Block {
    int code;
    std::array<uint8_t, 6> rows;  // a row of two: bit 0 left, bit 1 right
  };
  // No blank among them: a sextant shows something, and so should its stand-in.
  constexpr Block kBlocks[] = {
      {kUpper, {3, 3, 3, 0, 0, 0}}, {kLower, {0, 0, 0, 3, 3, 3}}, {kLeft, {1, 1, 1, 1, 1, 1}},
      {kRight, {2, 2, 2, 2, 2, 2}}, {kFull, {3, 3, 3, 3, 3, 3}},
  };
  std::array<uint8_t, 6> rows{};
  for (int cell = 0; cell < 6; ++cell) {
    if ((sextantBits >> cell) & 1) {
      const int row = cell / 2, side = cell % 2;
      rows[2 * row] |= static_cast<uint8_t>(1 << side);
      rows[2 * row + 1] |= static_cast<uint8_t>(1 << side);
    }
  }
  int best = kFull, bestDistance = 13;
  for (const Block& block : kBlocks) {
    int distance = 0;
    for (int row = 0; row < 6; ++row) {
      distance += std::popcount(static_cast<unsigned>(rows[row] ^ block.rows[row]));
    }
    if (distance < bestDistance) {
      best = block.code;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace

int NearestCp437Code(char32_t character) {
  for (const Stand& stand : kStands) {
    if (stand.character == character) return stand.code;
  }
  // Sextants: U+1FB00 on are the patterns 1 to 62 of the six cells, top left first, without
  // the two halves (21 and 42) that have characters of their own.
  if (character >= 0x1FB00 && character <= 0x1FB3B) {
    unsigned bits = static_cast<unsigned>(character - 0x1FB00) + 1;
    if (bits >= 21) ++bits;
    if (bits >= 42) ++bits;
    return NearestBlock(bits);
  }
  // Braille: the shade of as many dots.
  if (character >= 0x2800 && character <= 0x28FF) {
    const int dots = std::popcount(static_cast<unsigned>(character - 0x2800));
    return dots == 0   ? kBlank
           : dots <= 2 ? kLight
           : dots <= 4 ? kMedium
           : dots <= 6 ? kDark
                       : kFull;
  }
  return -1;
}

std::vector<std::string> GlyphsApproximated::notices() const {
  std::vector<std::string> out;
  if (nearest > 0) {
    out.push_back(std::to_string(nearest) +
                  " characters that code page 437 lacks are shown as the nearest glyph");
  }
  if (unknown > 0) {
    out.push_back(std::to_string(unknown) + " characters with no glyph near them are shown as ?");
  }
  return out;
}

uint8_t Cp437CodeShowing(char32_t character, GlyphsApproximated& counts) {
  int code = Cp437CodeOf(character);
  if (code >= 0) return static_cast<uint8_t>(code);
  code = NearestCp437Code(character);
  if (code >= 0) {
    ++counts.nearest;
    return static_cast<uint8_t>(code);
  }
  ++counts.unknown;
  return '?';
}

bool Utf8ToCp437Nearest(std::string_view text, std::string& out, GlyphsApproximated& counts) {
  return Utf8ToCodes(text, out,
                     [&counts](char32_t character) { return Cp437CodeShowing(character, counts); });
}

}  // namespace celbox
