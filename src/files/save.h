// Saving the drawing as a 21-line text file, and printing it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "program/program.h"
#include "files/ansi.h"

namespace celbox {

void SaveDrawing(Program& p);

// Rows 1 to 21 of the drawing as character codes: read back from the screen, or from a file.
using DrawingGrid = std::array<std::array<uint8_t, 80>, 21>;
DrawingGrid CharactersOf(const ColourGrid& cells);
// ClearScreen, then every cell of rows 1 to 21 written with WriteLine in the colours in force
// (the repaint after a save, a print and a retrieve).
void RepaintDrawing(Program& p, const DrawingGrid& grid);
// Runs `work` with the drawing page as the page written, also while another page is written and
// shown (the File menu on the help page), with the colours in force; the pages and colours in
// force come back afterwards.
void OnDrawingPage(Program& p, const std::function<void()>& work);
// The drawing as a drawing file holds it: 21 lines, trailing blanks cut, each ended by CR LF.
std::string DrawingFileText(const ColourGrid& grid);

}  // namespace celbox
