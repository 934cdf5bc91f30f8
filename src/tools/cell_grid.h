// A rectangle of cells that the drawing tools work their shapes on, by 0-based column and row:
// the drawing itself, or a buffer of cells of its own.
#pragma once

#include <cstddef>
#include <vector>

#include "ports/display.h"

namespace celbox {

class CellGrid {
 public:
  virtual ~CellGrid() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Within the grid only.
  virtual Cell at(int x, int y) const = 0;
  virtual void set(int x, int y, Cell cell) = 0;

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width() && y < height(); }
  // Cells outside the grid are dropped: a shape may run past the drawing's edge.
  void put(int x, int y, Cell cell) {
    if (contains(x, y)) set(x, y, cell);
  }
};

class CellBuffer final : public CellGrid {
 public:
  CellBuffer(int width, int height, Cell fill = Cell{})
      : width_(width),
        height_(height),
        cells_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

  int width() const override { return width_; }
  int height() const override { return height_; }
  Cell at(int x, int y) const override { return cells_[index(x, y)]; }
  void set(int x, int y, Cell cell) override { cells_[index(x, y)] = cell; }
  friend bool operator==(const CellBuffer& a, const CellBuffer& b) {
    return a.width_ == b.width_ && a.cells_ == b.cells_;
  }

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
