// What the terminal named by TERM can do, from the terminal database and what is known of the
// terminals people use.
#pragma once

#include <string>

namespace celbox {

// True when CELBOX_MOUSE=1 says so, or else when TERM names a terminal of a family known to
// report SGR mouse events (kitty, foot, wezterm, ...: stock systems often lack their terminfo
// entries) or a terminfo entry with the kmous capability. False for TERM unset and for the
// terminals that never report it in the form the program asks for (linux, dumb, vt100).
bool TerminalReportsMouse();

// The line for standard error when TerminalReportsMouse() is false: TERM and the override.
std::string NoMouseNotice();

// True when TERM names a terminfo entry with the bce flag: an erase paints the current
// background colour. False for TERM unset, an unknown name, or an entry without it.
bool TerminalErasesInBackground();

}  // namespace celbox
