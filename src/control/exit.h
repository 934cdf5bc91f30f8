// Esc (cancel or the exit prompt), the lock keys and the end of the program.
#pragma once

#include "program/program.h"

namespace celbox {

void EscHandler(Program& p);
void LockKeyHandler(Program& p);
// Closes files, removes the keyboard hook, restores the terminal and ends with `status`.
[[noreturn]] void ExitProgram(Program& p, int status = 0);
// The program is ended from outside, by `signal` (0: its display went away): what was running is
// abandoned (a save's temporary file removed, a print cancelled) and the drawing kept, without
// the display. Returns the exit status.
int KeepDrawingAtEndFromOutside(Program& p, int signal);

}  // namespace celbox
