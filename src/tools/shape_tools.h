// Rectangles (Alt-R) and ellipses (Alt-E) between two clicked corners: filled with the current
// character, or outlined when the tool's key is pressed once more while the corners are chosen.
#pragma once

#include "program/program.h"

namespace celbox {

void RectangleHandler(Program& p);  // Alt-R
void EllipseHandler(Program& p);    // Alt-E

enum class Shape { Rectangle, Ellipse };
// `binding` is the tool's own hot key, whose second press asks for the outline.
void DrawShape(Program& p, Shape shape, int binding);

}  // namespace celbox
