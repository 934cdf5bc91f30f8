/*
 * Copies the drawing rows cell by cell into a grid returned by value, so later changes to the page
 * leave it untouched.
 */
#include "program/drawing.h"

#include "program/program.h"

namespace celbox {

DrawingGrid ReadDrawing(const Program& p) {
  DrawingGrid grid;
  for (int row = 1; row <= kDrawingRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      Cell cell = p.console.cellAt(kDrawingPage, row, column);
      if (cell.ch == 0) cell.ch = ' ';
      grid[row - 1][column - 1] = cell;
    }
  }
  return grid;
}

}  // namespace celbox
