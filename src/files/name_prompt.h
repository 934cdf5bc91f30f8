// The file-name prompt of the File menu's choices.
#pragma once

#include <string>

#include "program/program.h"

namespace celbox {

void PromptFileName(Program& p, std::string& name);
void ShowInputCursor(Program& p);

}  // namespace celbox
