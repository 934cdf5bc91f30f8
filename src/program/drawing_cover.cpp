#include "program/drawing_cover.h"

#include <exception>

#include "program/program.h"

namespace celbox {

namespace {

Cell AsRead(Cell cell) {
  if (cell.ch == 0) cell.ch = ' ';
  return cell;
}

}  // namespace

Drawing DrawingToKeep(const Program& p) {
  Drawing drawing = p.drawing;
  for (const DrawingCover& cover : p.drawingCovers) {
    if (!drawing.contains(cover.row, cover.column)) continue;
    if (drawing.at(cover.row, cover.column) == AsRead(cover.shown)) {
      drawing.set(cover.row, cover.column, AsRead(cover.drawing));
    }
  }
  return drawing;
}

CoverOnDrawing::CoverOnDrawing(Program& p, int row, int column, int length)
    : p_(p), first_(p.drawingCovers.size()), exceptions_(std::uncaught_exceptions()) {
  if (row < 1 || row > kDrawingRows) return;  // the bottom bar is no part of the drawing
  for (int c = column; c < column + length && c <= kColumns; ++c) {
    Cell under = p.console.cellAt(kDrawingPage, row, c);
    p.drawingCovers.push_back(
        {p.view.drawingRow(row), p.view.drawingColumn(c), row, c, under, under});
  }
}

CoverOnDrawing::~CoverOnDrawing() {
  if (std::uncaught_exceptions() > exceptions_) return;
  if (first_ < p_.drawingCovers.size()) p_.drawingCovers.resize(first_);
}

void CoverOnDrawing::shown() {
  for (std::size_t i = first_; i < p_.drawingCovers.size(); ++i) {
    DrawingCover& cover = p_.drawingCovers[i];
    cover.shown = p_.console.cellAt(kDrawingPage, cover.pageRow, cover.pageColumn);
  }
}

}  // namespace celbox
