// The File menu (F5).
#pragma once

#include "program/program.h"

namespace celbox {

void FileMenu(Program& p);  // F5

}  // namespace celbox
