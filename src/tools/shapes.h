// Lines, rectangles and ellipses worked out on a grid of cells, in the cell `ink` (a character
// and an attribute). Where the ink is a line piece, lines across and down are drawn in the line
// pieces of its weights and join the line pieces they cross or end on.
#pragma once

#include "tools/cell_grid.h"

namespace celbox {

// From (x0, y0) to (x1, y1), both ends included; a slanting line takes the cells nearest to the
// straight line between the two and is drawn in the ink itself.
void DrawLine(CellGrid& grid, int x0, int y0, int x1, int y1, Cell ink);

enum class Outline { Filled, Outlined };

// The rectangle with these corners, in any order.
void DrawRectangle(CellGrid& grid, int x0, int y0, int x1, int y1, Cell ink, Outline outline);

// The ellipse inside the rectangle with these corners: the cells whose centres lie inside it,
// or, outlined, those of them that touch a cell outside it.
void DrawEllipse(CellGrid& grid, int x0, int y0, int x1, int y1, Cell ink, Outline outline);

}  // namespace celbox
