#include "tools/tool_cells.h"

namespace celbox {

Cell DrawingCells::at(int x, int y) const {
  Cell cell = p_.drawing.at(y + 1, x + 1);
  if (cell.ch == 0) cell.ch = ' ';
  return cell;
}

Cell InkOf(const Program& p, uint8_t instead) {
  const uint8_t code = p.currentChar.empty() ? instead : static_cast<uint8_t>(p.currentChar[0]);
  return Cell{code, p.console.attribute()};
}

}  // namespace celbox
