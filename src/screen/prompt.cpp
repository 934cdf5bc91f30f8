#include "screen/prompt.h"

#include <tuple>

#include "screen/status_line.h"

namespace celbox {

void WaitForKey(Program& p, std::string& key, int& column, int& row) {
  Console& console = p.console;
  MouseDriver& mouse = p.mouse;
  for (;;) {
    if (ToolCancelled(p)) return;
    key = console.PollKey();
    if (mouse.GetButtons().first != 0) {
      std::tie(p.pointerPixelX, p.pointerPixelY) = mouse.GetPointer();
      std::tie(column, row) = MouseDriver::PixelToCell(p.pointerPixelX, p.pointerPixelY);
      console.SetCursor(row, column);
      WritePositionStatus(p, column, row);
    }
    if (!key.empty()) {
      // After a write in column 80 this is column 1 of the next row.
      column = console.CursorColumn();
      row = console.CursorRow();
      WritePositionStatus(p, column, row);
      mouse.HidePointer();
      return;
    }
  }
}

}  // namespace celbox
