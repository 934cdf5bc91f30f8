// Fill (Alt-F): the region of equal cells around a clicked cell takes the current character.
#pragma once

#include "program/program.h"

namespace celbox {

void FillHandler(Program& p);  // Alt-F
// One click: the left button fills with the current character in the colour in force, the
// right one with blanks.
void FillRegion(Program& p);

}  // namespace celbox
