// Esc (cancel or the exit prompt), the lock keys and the end of the program.
#pragma once

#include "program/program.h"

namespace celbox {

void EscHandler(Program& p);
void LockKeyHandler(Program& p);
// Closes files, removes the keyboard hook, restores the terminal and ends with `status`.
[[noreturn]] void ExitProgram(Program& p, int status = 0);

}  // namespace celbox
