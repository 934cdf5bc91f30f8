// Text mode: typing into the drawing with the usual editing keys (Alt-T).
#pragma once

#include <string>

#include "control/program.h"

namespace celbox {

// Alt-T: text mode with Caps Lock left to switch as usual, then the drawing loop's state back.
void AltTHandler(Program& p);
void EditText(Program& p, int& column, int& row);
// insert -1 inserts a blank at the cursor, 0 deletes the character at the cursor.
void InsertOrDeleteChar(Program& p, int insert);

}  // namespace celbox
