// A frame as plain text, for a screen that is no longer the program's to draw on.
#pragma once

#include <string>
#include <string_view>

#include "ports/display.h"

namespace celbox {

// The frame's rows from the first to the last that is not blank, each as its characters in UTF-8
// without trailing blanks, ended by `lineEnd`.
std::string FrameText(const Frame& frame, std::string_view lineEnd);

}  // namespace celbox
