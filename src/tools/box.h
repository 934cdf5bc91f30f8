// Boxes in the four line styles or of any character (Alt-B).
#pragma once

#include "program/program.h"

namespace celbox {

void BoxHandler(Program& p);  // Alt-B
void DrawBox(Program& p);

}  // namespace celbox
