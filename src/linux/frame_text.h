// A frame as plain text, for a screen that is no longer the program's to draw on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ports/display.h"

namespace celbox {

// The frame's rows from the first to the last that is not blank, each as its characters in UTF-8
// without trailing blanks, ended by `lineEnd`.
std::string FrameText(const Frame& frame, std::string_view lineEnd);

// What the program wrote on the shell page since the last hand-over (split at its line ends), as
// the UTF-8 a terminal is given below what it shows: the lines joined by CR LF, the last one not
// ended, so that the interpreter's prompt follows on its row.
std::string ShellPageText(const std::vector<std::string>& written);

}  // namespace celbox
