#include "files/drawing_page.h"

#include "base/text.h"
#include "console/colors.h"

namespace celbox {

void RepaintDrawing(Program& p, const Drawing& drawing) {
  p.console.ClearScreen();
  for (int row = 1; row <= DrawingView::kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      p.console.SetCursor(row, column);
      p.console.WriteLine(OneChar(drawing.at(row, column).ch));
    }
  }
}

void PaintDrawing(Program& p, const Drawing& drawing) {
  int foreground = p.console.foreground();
  int background = p.console.background();
  p.console.ClearScreen();
  for (int row = 1; row <= DrawingView::kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      Cell cell = drawing.at(row, column);
      bool acts =
          cell.ch == 7 || (cell.ch >= 9 && cell.ch <= 13) || (cell.ch >= 28 && cell.ch <= 31);
      p.console.SetColors(ForegroundOf(cell.attr), BackgroundOf(cell.attr));
      p.console.SetCursor(row, column);
      p.console.WriteLine(OneChar(acts ? ' ' : cell.ch));
    }
  }
  p.console.SetColors(foreground, background);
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
