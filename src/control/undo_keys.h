// Ctrl-Z undoes the last change to the drawing; Ctrl-Y and Ctrl-Shift-Z redo it.
#pragma once

#include "program/program.h"

namespace celbox {

void UndoHandler(Program& p);
void RedoHandler(Program& p);

}  // namespace celbox
