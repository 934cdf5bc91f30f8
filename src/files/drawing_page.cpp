#include "files/drawing_page.h"

#include <algorithm>

#include "base/text.h"
#include "console/colors.h"

namespace celbox {

namespace {

// Codes that the screen acts on instead of showing (the bell, the line ends, the cursor moves):
// written as text they leave the cell blank.
bool Acts(uint8_t code) {
  return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

// What a cell written with WriteLine holds: its code, or a blank for one the screen acts on (code
// 0 reads as a blank).
uint8_t AsWritten(uint8_t code) {
  return code == 0 || Acts(code) ? ' ' : code;
}

// The drawing cells the page does not show, set as the page's writes would set them: `colours`
// gives each cell's attribute.
template <typename Colours>
void SetBeyondThePage(Program& p, const Drawing& drawing, Colours colours) {
  const DrawingView& view = p.view;
  for (int row = 1; row <= drawing.rows(); ++row) {
    const std::span<const Cell> cells = drawing.row(row);
    for (int column = 1; column <= drawing.columns(); ++column) {
      if (view.showsCell(row, column)) continue;
      const Cell cell = cells[static_cast<std::size_t>(column - 1)];
      p.drawing.set(row, column, Cell{AsWritten(cell.ch), colours(cell)});
    }
  }
}

}  // namespace

void RepaintDrawing(Program& p, const Drawing& drawing) {
  p.console.ClearScreen();
  const DrawingView& view = p.view;
  for (int row = 1; row <= DrawingView::kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const int drawingRow = view.drawingRow(row), drawingColumn = view.drawingColumn(column);
      if (!drawing.contains(drawingRow, drawingColumn)) continue;
      p.console.SetCursor(row, column);
      p.console.WriteLine(OneChar(drawing.at(drawingRow, drawingColumn).ch));
    }
  }
  const uint8_t attribute = p.console.attribute();
  SetBeyondThePage(p, drawing, [attribute](const Cell&) { return attribute; });
}

void PaintDrawing(Program& p, const Drawing& drawing) {
  // Every code is a glyph of the picture: the cells go in as they are, none acted on as the
  // screen's writes act on the bell, the line ends and the cursor moves.
  const int rows = std::min(drawing.rows(), p.drawing.rows());
  const int columns = std::min(drawing.columns(), p.drawing.columns());
  for (int row = 1; row <= rows; ++row) {
    const std::span<const Cell> from = drawing.row(row);
    std::copy(from.begin(), from.begin() + columns, p.drawing.rowForWriting(row).begin());
  }
  p.view.show();
}

void OnDrawingPage(Program& p, const std::function<void()>& work) {
  Console& c = p.console;
  const int active = c.activePage(), visible = c.visiblePage();
  if (active == kDrawingPage) {
    work();
    return;
  }
  const int foreground = c.foreground(), background = c.background();
  c.SelectPages(kDrawingPage, visible);
  c.SetColors(foreground, background);
  work();
  c.SelectPages(active, visible);
  c.SetColors(foreground, background);
}

}  // namespace celbox
