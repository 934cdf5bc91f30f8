// Painting a drawing onto the drawing page (its rows the view shows) and into the drawing (the
// rest), for a save, a print and a retrieve.
#pragma once

#include <functional>

#include "program/program.h"

namespace celbox {

// ClearScreen, then every cell the view shows written with WriteLine in the colours in force
// (the repaint after a save, a print and a retrieve); the drawing's other cells take what those
// writes would leave. `drawing` has the size of the program's drawing.
void RepaintDrawing(Program& p, const Drawing& drawing);
// The drawing's cells as they are, in their own colours and every code a glyph (the bell, the
// line ends and the cursor moves too); the colours in force stay as they were.
void PaintDrawing(Program& p, const Drawing& drawing);
// Runs `work` with the drawing page as the page written, also while another page is written and
// shown (the File menu on the help page), with the colours in force; the pages and colours in
// force come back afterwards.
void OnDrawingPage(Program& p, const std::function<void()>& work);

}  // namespace celbox
