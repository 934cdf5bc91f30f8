// Text mode: typing into the drawing with the usual editing keys (Alt-T).
#pragma once

#include <string>

#include "control/program.h"

namespace celbox {

void EditText(Program& p, int& column, int& row);
// Returns when a key has arrived (in `key`) or ModeActive is no longer -1.
void WaitForKey(Program& p, std::string& key, int& column, int& row);
// insert -1 inserts a blank at the cursor, 0 deletes the character at the cursor.
void InsertOrDeleteChar(Program& p, int insert);

}  // namespace celbox
