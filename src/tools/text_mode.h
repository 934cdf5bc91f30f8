// Text mode: typing into the drawing with the usual editing keys (Alt-T).
#pragma once

#include <string>

#include "program/program.h"

namespace celbox {

// Alt-T: text mode with Caps Lock left to switch as usual, then the drawing loop's state back.
void AltTHandler(Program& p);
void EditText(Program& p, int& column, int& row);
// At the cursor, to the end of its row: a blank inserted (the last character goes), or the
// character deleted (a blank comes in at the end).
enum class CharEdit { InsertBlank, Delete };
void InsertOrDeleteChar(Program& p, CharEdit edit);

}  // namespace celbox
