// The bottom bar (palette, labels, key menu) and the handlers whose whole work is a redraw.
#pragma once

#include "control/program.h"

namespace celbox {

void DrawBottomBar(Program& p);
void ToggleHalf(Program& p);      // F2
void RefreshDrawing(Program& p);  // F9
void ClearDrawing(Program& p);    // F10

}  // namespace celbox
