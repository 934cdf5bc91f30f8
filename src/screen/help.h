// The help page and its chooser of box characters and colours (F1).
#pragma once

#include "program/program.h"

namespace celbox {

void HelpHandler(Program& p);  // F1
void ShowHelp(Program& p);

}  // namespace celbox
