// A cell as two dots, its upper and its lower half, each a colour 0..15 (0 is the background
// the drawing starts on): the half blocks ▀ ▄, the full block █ and the blank show any pair a
// cell's two colours can.
#pragma once

#include <cstdint>

#include "ports/display.h"

namespace celbox {

struct Dots {
  uint8_t top = 0, bottom = 0;
  friend bool operator==(const Dots&, const Dots&) = default;
};

// With `ice`, attribute bit 7 is a bright background, so a background may be 8..15 too.
// A cell of any other character reads as its background in both halves.
Dots DotsOf(Cell cell, bool ice);
// The cell that shows the two dots. Two bright dots where the background cannot be bright
// show the lower one in its dim form: no character shows both.
Cell CellOf(Dots dots, bool ice);

}  // namespace celbox
