#include "program/drawing.h"

#include <exception>

#include "program/program.h"

namespace celbox {

namespace {

Cell AsRead(Cell cell) {
  if (cell.ch == 0) cell.ch = ' ';
  return cell;
}

}  // namespace

DrawingGrid ReadDrawing(const Program& p) {
  DrawingGrid grid;
  for (int row = 1; row <= kDrawingRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      grid[row - 1][column - 1] = AsRead(p.console.cellAt(kDrawingPage, row, column));
    }
  }
  return grid;
}

DrawingGrid DrawingToKeep(const Program& p) {
  DrawingGrid grid = ReadDrawing(p);
  for (const DrawingCover& cover : p.drawingCovers) {
    if (cover.row < 1 || cover.row > kDrawingRows) continue;
    Cell& cell = grid[cover.row - 1][cover.column - 1];
    if (cell == AsRead(cover.shown)) cell = AsRead(cover.drawing);
  }
  return grid;
}

CoverOnDrawing::CoverOnDrawing(Program& p, int row, int column, int length)
    : p_(p), first_(p.drawingCovers.size()), exceptions_(std::uncaught_exceptions()) {
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    Cell under = p.console.cellAt(kDrawingPage, row, c);
    p.drawingCovers.push_back({row, c, under, under});
  }
}

CoverOnDrawing::~CoverOnDrawing() {
  if (std::uncaught_exceptions() > exceptions_) return;
  if (first_ < p_.drawingCovers.size()) p_.drawingCovers.resize(first_);
}

void CoverOnDrawing::shown() {
  for (std::size_t i = first_; i < p_.drawingCovers.size(); ++i) {
    DrawingCover& cover = p_.drawingCovers[i];
    cover.shown = p_.console.cellAt(kDrawingPage, cover.row, cover.column);
  }
}

}  // namespace celbox
