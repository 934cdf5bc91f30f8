#include "tools/tool_cells.h"

#include "base/text.h"
#include "screen/layout.h"

namespace celbox {

Cell DrawingCells::at(int x, int y) const {
  Cell cell = p_.drawing.at(y + 1, x + 1);
  if (cell.ch == 0) cell.ch = ' ';
  return cell;
}

void PutAt(Program& p, int row, int column, uint8_t code, Bar bar) {
  const int pageRow = row - p.view.top() + 1, pageColumn = column - p.view.left() + 1;
  const int lastPageRow = bar == Bar::Page ? layout::kPaletteBottomRow : kDrawingRows;
  // A drawing smaller than the page has nothing to write beside or below it.
  if (pageRow <= kDrawingRows && !p.drawing.contains(row, column)) return;
  if (pageRow >= 1 && pageRow <= lastPageRow && pageColumn >= 1 && pageColumn <= kColumns) {
    p.console.SetCursor(pageRow, pageColumn);
    p.console.WriteText(OneChar(code));
    return;
  }
  if (!p.drawing.contains(row, column)) return;
  // A code the screen acts on instead of showing leaves a blank, as a write on the page does.
  const bool acts = code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
  p.view.put(row, column, Cell{acts || code == 0 ? uint8_t{' '} : code, p.console.attribute()});
}

uint8_t CodeAt(const Program& p, int row, int column) {
  if (!p.drawing.contains(row, column)) return ' ';
  const uint8_t code = p.drawing.at(row, column).ch;
  return code == 0 ? ' ' : code;
}

Cell InkOf(const Program& p, uint8_t instead) {
  const uint8_t code = p.currentChar.empty() ? instead : static_cast<uint8_t>(p.currentChar[0]);
  return Cell{code, p.console.attribute()};
}

}  // namespace celbox
