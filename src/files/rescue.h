// The rescue file: a drawing that would be lost when the program is ended from outside or by an
// unrecoverable failure is written to a new file first.
#pragma once

#include "program/program.h"

namespace celbox {

// The drawing on screen is now kept in a file (or is the one the program started with).
void NoteDrawingKept(Program& p);

// When the drawing differs from the one last kept (and the user has not chosen to end), writes it
// to RESCUE.CBX (RESCUE1.CBX, ... when that name is taken), or as ANSI art to RESCUE.ANS
// (RESCUE1.ANS, ...) when it has any colour but 15 on 0, in the current directory, else in the home
// directory, and sets p.rescueNotice to the line that names it, or, when neither place takes a
// file, to the line that says the drawing is lost and where the file was tried. Never replaces a
// file, never follows a link at one of its names, works out no alias of the directory, and never
// throws.
void WriteRescueFile(Program& p);

}  // namespace celbox
