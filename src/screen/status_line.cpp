#include "screen/status_line.h"

#include <tuple>

#include "base/text.h"
#include "screen/layout.h"
#include "screen/page_scroll.h"

namespace celbox {

namespace {

constexpr int kPositionColumn = 37;

// The cell as the drawing counts it, for a page cell of the drawing's rows; the bar's cells as
// they are. A drawing larger than the page has room for larger numbers, where the page's
// position follows (a drawing of the page's size shows the fields it always has).
void WriteCurrentCharAndCell(Program& p, int column, int row) {
  p.console.WriteText("\"" + p.currentChar + "\" ");
  if (row >= 1 && row <= DrawingView::kRows && p.console.activePage() == kDrawingPage) {
    column = p.view.drawingColumn(column);
    row = p.view.drawingRow(row);
  }
  p.console.WriteFormatted(DrawingLargerThanPage(p) ? " ##### " : " ## ", {column, row});
}

}  // namespace

void TrackPointer(Program& p, int& column, int& row) {
  std::tie(column, row) = MouseDriver::PixelToCell(p.pointerPixelX, p.pointerPixelY);
  const int code = p.console.ReadChar(row, column);
  p.console.SetCursor(layout::kStatusRow, layout::kQuestionColumn);
  p.console.WriteFormatted("ascii###", {code});
  p.console.WriteText(" = ");
  p.console.WriteText(OneChar(code));
  p.console.WriteText("  ");
  WriteCurrentCharAndCell(p, column, row);
}

void WritePositionStatus(Program& p, int column, int row) {
  p.console.SetCursor(layout::kStatusRow, kPositionColumn);
  WriteCurrentCharAndCell(p, column, row);
  p.console.SetCursor(row, column);
}

}  // namespace celbox
