#include "files/cat.h"

#include "base/cp437.h"
#include "files/ansi.h"

namespace celbox {

std::string DrawingText(const LoadedDrawing& drawing, bool colours) {
  if (colours && drawing.ansi) return EncodeAnsiText(drawing.cells);
  std::string text;
  for (const auto& cells : drawing.cells) {
    std::size_t end = cells.size();
    while (end > 0 && (cells[end - 1].ch == ' ' || cells[end - 1].ch == 0)) --end;
    for (std::size_t i = 0; i < end; ++i) text += Cp437Utf8(cells[i].ch);
    text += '\n';
  }
  // The empty rows after the last that holds anything are left out, as its trailing blanks are.
  while (text.ends_with("\n\n")) text.pop_back();
  if (text == "\n") text.clear();
  return text;
}

}  // namespace celbox
