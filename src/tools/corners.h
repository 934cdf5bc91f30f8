// Picking the two corners of a rectangle with the mouse, or one cell.
#pragma once

#include <string_view>

#include "program/program.h"

namespace celbox {

// On return with the tool still running the four values hold the sorted rectangle, in drawing
// columns and rows; otherwise the user cancelled. The wheel and the page keys move the page
// meanwhile, so the corners may lie in different views. A corner clicked on the bottom bar is
// the drawing cell that would stand there: below the page's last row.
// With `lastRow`, the drawing row a shape between them may reach: where a corner was clicked on
// the bottom bar, the last row the page showed then (the bar's redraw cuts a box there); else
// the drawing's last row.
void PickCorners(Program& p, int& left, int& top, int& right, int& bottom, int* lastRow = nullptr);
// The same two clicks, the cells left in the order they were clicked (a line's two ends).
void PickTwoCells(Program& p, int& firstColumn, int& firstRow, int& secondColumn, int& secondRow,
                  int* lastRow = nullptr);

// With `prompt` on row 22, waits for a click on a cell, as the paste of a block does: true with
// its column and row, false when the user cancelled. Presses made before are not counted. With
// `rightPressed`, a right-button click is taken too and says so there; otherwise it is ignored.
bool PickCell(Program& p, std::string_view prompt, int& column, int& row,
              bool* rightPressed = nullptr);

}  // namespace celbox
