#include "tools/half_blocks.h"

namespace celbox {

namespace {

constexpr uint8_t kUpperHalf = 223, kLowerHalf = 220, kFullBlock = 219, kBlank = 32;
constexpr uint8_t kBlankAttribute = 7;  // a cell no one has written

uint8_t Attribute(uint8_t foreground, uint8_t background, bool ice) {
  const uint8_t bright = ice && background >= 8 ? 0x80 : 0;
  return static_cast<uint8_t>((foreground & 15) | (background & 7) << 4 | bright);
}

}  // namespace

Dots DotsOf(Cell cell, bool ice) {
  const uint8_t foreground = cell.attr & 15;
  const uint8_t background = ((cell.attr >> 4) & 7) | (ice && (cell.attr & 0x80) ? 8 : 0);
  switch (cell.ch) {
    case kUpperHalf:
      return {foreground, background};
    case kLowerHalf:
      return {background, foreground};
    case kFullBlock:
      return {foreground, foreground};
    default:
      return {background, background};
  }
}

Cell CellOf(Dots dots, bool ice) {
  const uint8_t top = dots.top & 15, bottom = dots.bottom & 15;
  if (top == bottom) return top == 0 ? Cell{kBlank, kBlankAttribute} : Cell{kFullBlock, top};
  // A dot on the background is the other dot's half block, on background 0 as drawn cells are.
  if (bottom == 0) return {kUpperHalf, top};
  if (top == 0) return {kLowerHalf, bottom};
  auto asBackground = [ice](uint8_t colour) { return ice || colour < 8; };
  if (asBackground(bottom) || !asBackground(top)) {
    return {kUpperHalf, Attribute(top, bottom, ice)};
  }
  return {kLowerHalf, Attribute(bottom, top, ice)};
}

}  // namespace celbox
