// A rectangle of cells that the drawing tools work on, by 0-based column and row. The tools'
// shapes are worked out on a grid first and only then written, so a shape never depends on how
// its cells are written (a control code that acts instead of showing, a hot key run between
// two writes).
#pragma once

#include <cstddef>
#include <vector>

#include "ports/display.h"

namespace celbox {

class CellGrid {
 public:
  CellGrid(int width, int height, Cell fill = Cell{})
      : width_(width),
        height_(height),
        cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  const Cell& at(int x, int y) const { return cells_[index(x, y)]; }
  Cell& at(int x, int y) { return cells_[index(x, y)]; }
  // Cells outside the grid are dropped: a shape may run past the drawing's edge.
  void put(int x, int y, Cell cell) {
    if (contains(x, y)) at(x, y) = cell;
  }
  friend bool operator==(const CellGrid&, const CellGrid&) = default;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }

  int width_;
  int height_;
  std::vector<Cell> cells_;
};

}  // namespace celbox
