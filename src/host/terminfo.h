// What the terminal database says about the terminal named by TERM.
#pragma once

namespace celbox {

// True when TERM names a terminfo entry with the kmous capability: the terminal reports the
// mouse. False for TERM unset, "dumb", an unknown name, or an entry without it.
bool TerminalReportsMouse();

// True when TERM names a terminfo entry with the bce flag: an erase paints the current
// background colour. False for TERM unset, an unknown name, or an entry without it.
bool TerminalErasesInBackground();

}  // namespace celbox
