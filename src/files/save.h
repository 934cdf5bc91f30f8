// Saving the drawing as a 21-line text file, and printing it.
#pragma once

#include "control/program.h"

namespace celbox {

void SaveDrawing(Program& p);

}  // namespace celbox
