// Loading a drawing or any text file into the drawing rows, from the File menu or at start-up.
#pragma once

#include "program/program.h"

namespace celbox {

void RetrieveDrawing(Program& p);
// The start-up load of the file named on the command line.
void LoadCommandLineFile(Program& p);

}  // namespace celbox
