// Copy and move of rectangular blocks (Alt-C, Alt-M).
#pragma once

#include "program/program.h"

namespace celbox {

void CopyHandler(Program& p);  // Alt-C
void MoveHandler(Program& p);  // Alt-M
void CopyBlock(Program& p);

}  // namespace celbox
