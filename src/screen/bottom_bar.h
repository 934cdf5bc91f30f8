// The bottom bar (palette, labels, key menu), where the pointer may go over it, and the handlers
// whose whole work is a redraw.
#pragma once

#include "program/program.h"

namespace celbox {

void DrawBottomBar(Program& p);
// Holds the pointer to the drawing and the palette: rows 1..23.
void LimitPointerToDrawing(Program& p);
// A pointer on the labels at the right end of the palette rows (the cell given) is put back on
// row 21; true when it was.
bool PushPointerOffLabels(Program& p, int column, int row);
void ToggleHalf(Program& p);      // F2
void RefreshDrawing(Program& p);  // F9
void ClearDrawing(Program& p);    // F10

}  // namespace celbox
