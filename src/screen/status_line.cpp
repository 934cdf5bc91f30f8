#include "screen/status_line.h"

#include <tuple>

#include "base/text.h"
#include "screen/layout.h"

namespace celbox {

namespace {

constexpr int kPositionColumn = 37;

void WriteCurrentCharAndCell(Program& p, int column, int row) {
  p.console.WriteText("\"" + p.currentChar + "\" ");
  p.console.WriteFormatted(" ## ", {column, row});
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
