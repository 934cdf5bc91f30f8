// Start-up and the drawing loop: the spine of the program.
#pragma once

#include <string>

#include "program/program.h"

namespace celbox {

// The whole run of a program: start-up, the drawing loop, the error recovery, the end.
// Returns the exit status. (The scripted host of the tests ends a run with its own exception.)
int RunProgram(Program& p, const std::string& commandLine);

void StartUp(Program& p);
// Start-up up to the command line's file and the drawing loop: the recovery and the hot keys
// installed, the lock keys off, the mouse checked, the bottom bar drawn, the drawing page shown
// with the pointer held to rows 1..23.
void SetUpDrawing(Program& p);
void CheckMouse(Program& p);
[[noreturn]] void DrawingLoop(Program& p);
// Binds and switches on the program's hot keys, the rows of control/key_table.h.
void SetUpHotKeys(Program& p);

}  // namespace celbox
