// Start-up and the drawing loop: the spine of the program.
#pragma once

#include <array>
#include <cstdint>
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
// Binds and switches on the program's hot keys, in the order start-up does it.
void SetUpHotKeys(Program& p);
// The keys that are hot keys with Alt held alone, by scan code: B, C, M, T. A terminal that
// sends Alt and a key as ESC and the key needs them to tell Esc typed quickly from an Alt key.
inline constexpr std::array<uint8_t, 4> kAltHotKeyScans = {0x30, 0x2E, 0x32, 0x14};

}  // namespace celbox
