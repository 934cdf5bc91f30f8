// Lines (Alt-L): a straight line between two clicked cells in the current character.
#pragma once

#include "program/program.h"

namespace celbox {

void LineHandler(Program& p);  // Alt-L
void DrawLineTool(Program& p);

}  // namespace celbox
