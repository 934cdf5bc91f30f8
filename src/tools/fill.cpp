#include "tools/fill.h"

#include <string_view>

#include "screen/tool_frame.h"
#include "tools/corners.h"
#include "tools/flood_fill.h"
#include "tools/tool_cells.h"

namespace celbox {

namespace {

constexpr std::string_view kFillPrompt =
    "          choose cell to FILL  (right button: blanks)          ";

}  // namespace

void FillHandler(Program& p) {
  ToolFrame frame(p, ToolFrame::End::BarModePointer);
  FillRegion(p);
}

void FillRegion(Program& p) {
  int column = 0, row = 0;
  bool blanks = false;
  if (!PickCell(p, kFillPrompt, column, row, &blanks)) return;
  if (row > kDrawingRows) return;  // the bottom bar is no part of the drawing

  p.mouse.HidePointer();
  DrawingCells drawing(p);
  const Cell with = blanks ? Cell{' ', p.console.attribute()} : InkOf(p, ' ');
  FloodFill(drawing, drawing.xOf(column), drawing.yOf(row), with);
  p.mouse.ShowPointer();
  p.console.Delay(0.25);
}

}  // namespace celbox
