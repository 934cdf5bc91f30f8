// The colour picker: the middle button on a drawing cell makes its character the current
// character and its colour the current colour.
#pragma once

#include "program/program.h"

namespace celbox {

// At the pixel position of the press; cells off the drawing pick nothing.
void PickColour(Program& p, int x, int y);

}  // namespace celbox
