#include "tools/shape_tools.h"

#include "screen/tool_frame.h"
#include "tools/corners.h"
#include "tools/shapes.h"
#include "tools/tool_cells.h"

namespace celbox {

namespace {

// Nothing chosen: an outline in single lines, as the box draws; a filled shape of blanks.
constexpr uint8_t kNoChoiceOutline = 196, kNoChoiceFill = ' ';

}  // namespace

void RectangleHandler(Program& p) {
  ToolFrame frame(p, ToolFrame::End::BarModePointer);
  DrawShape(p, Shape::Rectangle, binding::kAltR);
}

void EllipseHandler(Program& p) {
  ToolFrame frame(p, ToolFrame::End::BarModePointer);
  DrawShape(p, Shape::Ellipse, binding::kAltE);
}

void DrawShape(Program& p, Shape shape, int binding) {
  int left = 0, top = 0, right = 0, bottom = 0;
  int lastRow = 0;
  PickCorners(p, left, top, right, bottom, &lastRow);
  // The key pressed again while the corners were chosen; asked even when cancelled, so that the
  // press does not start the tool again.
  const Outline outline = p.hotKeys.takeRemembered(binding) ? Outline::Outlined : Outline::Filled;
  if (ToolCancelled(p)) return;

  p.mouse.HidePointer();
  const Cell ink = InkOf(p, outline == Outline::Outlined ? kNoChoiceOutline : kNoChoiceFill);
  // A corner clicked on the bottom bar cuts the shape at the last row the page showed then.
  DrawingCells drawing(p, lastRow);
  const int x0 = left - 1, y0 = top - 1;  // the corners are drawing cells
  const int x1 = right - 1, y1 = bottom - 1;
  if (shape == Shape::Rectangle) {
    DrawRectangle(drawing, x0, y0, x1, y1, ink, outline);
  } else {
    DrawEllipse(drawing, x0, y0, x1, y1, ink, outline);
  }
  p.mouse.ShowPointer();
  p.console.Delay(0.25);
}

}  // namespace celbox
