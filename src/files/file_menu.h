// The File menu (F5) and the file-name prompt.
#pragma once

#include <string>

#include "program/program.h"

namespace celbox {

void FileMenu(Program& p);  // F5
void PromptFileName(Program& p, std::string& name);
void ShowInputCursor(Program& p);

}  // namespace celbox
