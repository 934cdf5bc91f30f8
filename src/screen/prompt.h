// Waiting at a prompt for a key: text mode and the file name prompt. A press of the left button
// meanwhile moves the cursor to the pointer's cell.
#pragma once

#include <string>

#include "program/program.h"

namespace celbox {

// Returns when a key has arrived (in `key`, with the cursor's cell in column and row) or
// the tool is cancelled (ToolCancelled).
void WaitForKey(Program& p, std::string& key, int& column, int& row);

}  // namespace celbox
