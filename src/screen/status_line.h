// The status line on row 24 while the pointer moves: the code and the character under the
// pointer, the current character and the pointer's cell.
#pragma once

#include "program/program.h"

namespace celbox {

// Pointer pixels (pointerPixelX, pointerPixelY) to a cell, and the whole status line from
// column 23.
void TrackPointer(Program& p, int& column, int& row);
// Only its end, the current character and the cell, from column 37 as TrackPointer writes it; the
// cursor is left at the cell.
void WritePositionStatus(Program& p, int column, int row);

}  // namespace celbox
