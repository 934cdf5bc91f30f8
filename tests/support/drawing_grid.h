// A drawing whose cells a test reaches as grid[row - 1][column - 1], rows as spans.
#pragma once

#include <span>
#include <utility>

#include "art/drawing.h"

namespace celbox::testing {

struct Grid : Drawing {
  Grid() = default;
  Grid(Drawing drawing) : Drawing(std::move(drawing)) {}  // NOLINT: a drawing is a grid
  std::span<Cell> operator[](int row) { return rowForWriting(row + 1); }
  std::span<const Cell> operator[](int row) const { return this->row(row + 1); }
};

}  // namespace celbox::testing
