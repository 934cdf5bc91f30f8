// Picking the two corners of a rectangle with the mouse.
#pragma once

#include "program/program.h"

namespace celbox {

// On return with the tool still running the four values hold the sorted rectangle; otherwise
// the user cancelled.
void PickCorners(Program& p, int& left, int& top, int& right, int& bottom);

}  // namespace celbox
