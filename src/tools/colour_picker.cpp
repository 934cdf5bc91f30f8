#include "tools/colour_picker.h"

#include "base/text.h"
#include "console/colors.h"

namespace celbox {

void PickColour(Program& p, int x, int y) {
  const auto [column, row] = MouseDriver::PixelToCell(x, y);
  if (row < 1 || row > kDrawingRows || column < 1 || column > kColumns) return;
  p.currentChar = OneChar(p.console.ReadChar(row, column));
  // The colour that writes the cell's foreground and blink again; drawing is on background 0.
  p.currentColor = ForegroundOf(p.console.ReadAttribute(row, column));
  p.console.SetColor(p.currentColor);
}

}  // namespace celbox
