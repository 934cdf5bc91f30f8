// The drawing of a file as text on standard output (celbox --cat), for a README, a mail or a
// terminal.
#pragma once

#include <string>

#include "art/formats.h"

namespace celbox {

// Rows 1 to 21 as a retrieve loads them, each ended by LF: the UTF-8 glyph of every code (the
// symbols of the low codes included), trailing blanks and trailing empty rows removed. With
// `colours`, a drawing read in a format that keeps colours shows them as SGR sequences; any other
// has none to show.
std::string DrawingText(const LoadedDrawing& loaded, bool colours);

}  // namespace celbox
