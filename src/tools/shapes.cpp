#include "tools/shapes.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "tools/line_pieces.h"

namespace celbox {

namespace {

// The line pieces of the outline of a rectangle (one row or one column tall: a line), each
// cell given all of its arms at once, joined with the piece there, in the ink's attribute.
void JoinOutline(CellGrid& grid, int x0, int y0, int x1, int y1, LineWeights weights, Cell ink) {
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const bool across = y == y0 || y == y1, down = x == x0 || x == x1;
      if (!(across || down) || !grid.contains(x, y)) continue;
      const Arms arms{uint8_t(down && y > y0 ? weights.down : 0),
                      uint8_t(down && y < y1 ? weights.down : 0),
                      uint8_t(across && x > x0 ? weights.across : 0),
                      uint8_t(across && x < x1 ? weights.across : 0)};
      grid.set(x, y, Cell{JoinPiece(grid.at(x, y).ch, arms), ink.attr});
    }
  }
}

void Sort(int& low, int& high) {
  if (low > high) std::swap(low, high);
}

}  // namespace

void DrawLine(CellGrid& grid, int x0, int y0, int x1, int y1, Cell ink) {
  std::optional<LineWeights> weights = LineWeightsOf(ink.ch);
  const bool straight = x0 == x1 || y0 == y1;
  if (weights && straight && !(x0 == x1 && y0 == y1)) {
    Sort(x0, x1);
    Sort(y0, y1);
    JoinOutline(grid, x0, y0, x1, y1, *weights, ink);
    return;
  }
  // Drawn from the same end whichever end came first, so a line is the same both ways.
  if (x0 > x1 || (x0 == x1 && y0 > y1)) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  // Bresenham's steps: each moves one cell along the longer axis and, when the error says so,
  // one along the other.
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    grid.put(x0, y0, ink);
    if (x0 == x1 && y0 == y1) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

void DrawRectangle(CellGrid& grid, int x0, int y0, int x1, int y1, Cell ink, Outline outline) {
  Sort(x0, x1);
  Sort(y0, y1);
  std::optional<LineWeights> weights = LineWeightsOf(ink.ch);
  if (outline == Outline::Outlined && weights && (x0 != x1 || y0 != y1)) {
    JoinOutline(grid, x0, y0, x1, y1, *weights, ink);
    return;
  }
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const bool edge = x == x0 || x == x1 || y == y0 || y == y1;
      if (outline == Outline::Filled || edge) grid.put(x, y, ink);
    }
  }
}

void DrawEllipse(CellGrid& grid, int x0, int y0, int x1, int y1, Cell ink, Outline outline) {
  Sort(x0, x1);
  Sort(y0, y1);
  // In half cells from the centre, so that every value is whole: a cell's centre lies inside
  // when (X / W)^2 + (Y / H)^2 <= 1, W and H the ellipse's width and height in cells.
  const int64_t w = x1 - x0 + 1, h = y1 - y0 + 1;
  auto inside = [&](int x, int y) {
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const int64_t cx = 2 * (x - x0) + 1 - w, cy = 2 * (y - y0) + 1 - h;
    return cx * cx * h * h + cy * cy * w * w <= w * w * h * h;
  };
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (!inside(x, y)) continue;
      const bool edge =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (outline == Outline::Filled || edge) grid.put(x, y, ink);
    }
  }
}

}  // namespace celbox
