#include "tools/box.h"

#include <array>
#include <cstdint>
#include <string>

#include "base/text.h"
#include "screen/tool_frame.h"
#include "tools/corners.h"
#include "tools/tool_cells.h"

namespace celbox {

namespace {

struct BoxStyle {
  int topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

// single, double, double horizontal with single vertical, single horizontal with double vertical
constexpr std::array<BoxStyle, 4> kLineStyles = {{
    {218, 191, 192, 217, 196, 179},
    {201, 187, 200, 188, 205, 186},
    {213, 184, 212, 190, 205, 179},
    {214, 183, 211, 189, 196, 186},
}};

constexpr int kNoChoiceCode = 218;

// A corner of one of the line styles selects that style; any other code draws the whole outline.
BoxStyle StyleFor(int chosen) {
  BoxStyle style{chosen, chosen, chosen, chosen, chosen, chosen};
  for (const BoxStyle& line : kLineStyles) {
    if (chosen == line.topLeft || chosen == line.topRight || chosen == line.bottomLeft ||
        chosen == line.bottomRight) {
      style = line;
    }
  }
  return style;
}

}  // namespace

void BoxHandler(Program& p) {
  ToolFrame frame(p, ToolFrame::End::BarModePointer);
  DrawBox(p);
}

void DrawBox(Program& p) {
  Console& console = p.console;
  int left = 0, top = 0, right = 0, bottom = 0;
  PickCorners(p, left, top, right, bottom);
  if (ToolCancelled(p)) return;

  int chosen = p.currentChar.empty() ? kNoChoiceCode : static_cast<uint8_t>(p.currentChar[0]);
  p.mouse.HidePointer();
  BoxStyle style = StyleFor(chosen);
  // Each piece cell by cell at its drawing cell: on the page as the console writes, beyond it
  // into the drawing; the corners may lie in different views.
  auto put = [&p](int row, int column, int code) {
    PutAt(p, row, column, static_cast<uint8_t>(code));
  };
  auto horizontal = [&](int row, int corner) {
    put(row, left, corner);
    for (int column = left + 1; column <= right; ++column) put(row, column, style.horizontal);
  };

  // The order matters for thin boxes: later pieces overwrite earlier ones in shared cells.
  horizontal(top, style.topLeft);
  put(top, right, style.topRight);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    put(row, left, style.vertical);
    put(row, right, style.vertical);
  }
  horizontal(bottom, style.bottomLeft);
  put(bottom, right, style.bottomRight);

  p.mouse.ShowPointer();
  console.Delay(0.25);
}

}  // namespace celbox
