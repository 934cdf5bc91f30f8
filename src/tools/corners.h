// Picking the two corners of a rectangle with the mouse.
#pragma once

#include "control/program.h"

namespace celbox {

// On return with ModeActive -1 the four values hold the sorted rectangle; otherwise the user
// cancelled.
void PickCorners(Program& p, int& left, int& top, int& right, int& bottom);

// A read-back attribute on background 0 to its colour number: above 112 minus 112.
int AttributeToColor(int attribute);

}  // namespace celbox
