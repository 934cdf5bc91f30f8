#include "tools/lines.h"

#include "screen/tool_frame.h"
#include "tools/corners.h"
#include "tools/shapes.h"
#include "tools/tool_cells.h"

namespace celbox {

namespace {

constexpr uint8_t kNoChoiceCode = 196;  // nothing chosen: single lines, as the box draws

}  // namespace

void LineHandler(Program& p) {
  ToolFrame frame(p, ToolFrame::End::BarModePointer);
  DrawLineTool(p);
}

void DrawLineTool(Program& p) {
  int column0 = 0, row0 = 0, column1 = 0, row1 = 0;
  int lastRow = 0;
  PickTwoCells(p, column0, row0, column1, row1, &lastRow);
  if (ToolCancelled(p)) return;

  p.mouse.HidePointer();
  // An end clicked on the bottom bar cuts the line at the last row the page showed then.
  DrawingCells drawing(p, lastRow);
  DrawLine(drawing, column0 - 1, row0 - 1, column1 - 1, row1 - 1, InkOf(p, kNoChoiceCode));
  p.mouse.ShowPointer();
  p.console.Delay(0.25);
}

}  // namespace celbox
