// The single and double line pieces of code page 437 (179..218) as the arms they reach out
// with, and how a piece of a line drawn through a cell joins the piece already there.
#pragma once

#include <cstdint>
#include <optional>

namespace celbox {

// The weight of each arm: 0 none, 1 single, 2 double.
struct Arms {
  uint8_t up = 0, down = 0, left = 0, right = 0;
  friend bool operator==(const Arms&, const Arms&) = default;
};

// The arms of a line piece; nullopt for any other code.
std::optional<Arms> ArmsOf(uint8_t code);
// The piece with exactly these arms; nullopt where code page 437 has none (a lone arm, or two
// weights on one axis).
std::optional<uint8_t> PieceWith(Arms arms);

// The weights a line character gives to lines across (horizontal) and down (vertical): its own
// arms on that axis, else those of the other axis (│ draws single lines either way).
struct LineWeights {
  uint8_t across = 1, down = 1;
};
std::optional<LineWeights> LineWeightsOf(uint8_t code);

// The piece a cell holding `existing` shows once a line adds `added` there: the line's weight
// takes over the axis it runs along, the other axis keeps what the cell had, and a line's end
// on a cell with nothing else shows the straight piece.
uint8_t JoinPiece(uint8_t existing, Arms added);

}  // namespace celbox
