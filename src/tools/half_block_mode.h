// Half-block painting (Alt-H): the page as 80 x 42 dots, each cell an upper and a lower one. The
// left button paints the dot under the pointer in the current colour, the right one clears it.
#pragma once

#include "program/program.h"

namespace celbox {

// Alt-H: the mode on or off. The display is asked for the pointer's half cell only meanwhile.
void HalfBlockHandler(Program& p);

// The drawing loop's paint or clear at the pointer's cell of the page, in the half the mouse
// driver says; `clear` paints the background.
void PaintDot(Program& p, int column, int row, bool clear);

}  // namespace celbox
