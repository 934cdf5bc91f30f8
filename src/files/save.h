// Saving the drawing as a 21-line text file (or in the format its name selects), and printing it.
#pragma once

#include "program/program.h"

namespace celbox {

void SaveDrawing(Program& p);

}  // namespace celbox
