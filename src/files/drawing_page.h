// Painting a drawing into rows 1 to 21 of the drawing page, for a save, a print and a retrieve.
#pragma once

#include <functional>

#include "program/program.h"

namespace celbox {

// ClearScreen, then every cell of rows 1 to 21 written with WriteLine in the colours in force
// (the repaint after a save, a print and a retrieve).
void RepaintDrawing(Program& p, const Drawing& drawing);
// The same, each cell in its own colours; the colours in force stay as they were. Codes that the
// screen would act on instead of showing (the bell, the cursor moves) paint blank.
void PaintDrawing(Program& p, const Drawing& drawing);
// Runs `work` with the drawing page as the page written, also while another page is written and
// shown (the File menu on the help page), with the colours in force; the pages and colours in
// force come back afterwards.
void OnDrawingPage(Program& p, const std::function<void()>& work);

}  // namespace celbox
