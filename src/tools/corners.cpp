#include "tools/corners.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "base/text.h"
#include "console/colors.h"
#include "screen/bottom_bar.h"
#include "screen/layout.h"
#include "screen/page_scroll.h"
#include "screen/status_line.h"
#include "tools/tool_cells.h"

namespace celbox {

namespace {

constexpr std::string_view kFirstPrompt =
    "                      choose FIRST cornor                      ";
constexpr std::string_view kSecondPrompt =
    "                      choose SECOND cornor                     ";

constexpr int kMarkerForeground = 0;
constexpr int kMarkerBackground = 7;

}  // namespace

void PickCorners(Program& p, int& left, int& top, int& right, int& bottom, int* lastRow) {
  PickTwoCells(p, left, top, right, bottom, lastRow);
  if (ToolCancelled(p)) return;
  if (right < left) std::swap(right, left);
  if (top > bottom) std::swap(top, bottom);
}

void PickTwoCells(Program& p, int& left, int& top, int& right, int& bottom, int* lastRow) {
  if (lastRow != nullptr) *lastRow = p.drawing.rows();
  Console& console = p.console;
  MouseDriver& mouse = p.mouse;

  console.SetCursor(layout::kToolPromptRow, 1);
  console.WriteLine(kFirstPrompt);
  int cornersTaken = 0;
  mouse.GetPressCounts();  // presses made before the tool started do not count

  int cornerChar = 0, cornerColor = 0, promptColor = 0;
  std::optional<CoverOnDrawing> marker;  // the first corner's marker is no part of the drawing
  PageKeysTaken pageKeys(p);
  while (cornersTaken < 2) {
    if (cornersTaken == 1) {
      console.SetCursor(layout::kToolPromptRow, 1);
      console.WriteLine(kSecondPrompt);
    }
    if (ToolCancelled(p)) return;
    ScrollByInput(p);

    std::tie(p.pointerPixelX, p.pointerPixelY) = mouse.GetPointer();
    int column = 0, row = 0;
    TrackPointer(p, column, row);
    PushPointerOffLabels(p, column, row);

    int leftPresses = mouse.GetPressCounts().first;  // right presses are ignored
    if (leftPresses == 0) continue;
    if (lastRow != nullptr && row > kDrawingRows) {
      *lastRow = std::min(*lastRow, p.view.drawingRow(kDrawingRows));
    }

    if (cornersTaken == 0) {
      mouse.HidePointer();
      promptColor = AttributeToColor(console.ReadAttribute(22, 25));
      cornerColor = AttributeToColor(console.ReadAttribute(row, column));
      cornerChar = console.ReadChar(row, column);
      marker.emplace(p, row, column, 1);
      console.SetColors(kMarkerForeground, kMarkerBackground);
      console.SetCursor(row, column);
      console.WriteText(OneChar(cornerChar));
      marker->shown();
      console.SetColors(promptColor, 0);
      left = p.view.drawingColumn(column);
      top = p.view.drawingRow(row);
      mouse.ShowPointer();
    } else {
      right = p.view.drawingColumn(column);
      bottom = p.view.drawingRow(row);
      // The marker off again, where the first corner is now (the page may have moved).
      console.SetColor(cornerColor);
      PutAt(p, top, left, static_cast<uint8_t>(cornerChar));
      marker.reset();
      console.SetColor(promptColor);
    }

    ++cornersTaken;
  }
}

bool PickCell(Program& p, std::string_view prompt, int& column, int& row, bool* rightPressed) {
  Console& console = p.console;
  MouseDriver& mouse = p.mouse;
  console.SetCursor(layout::kToolPromptRow, 1);
  console.WriteLine(prompt);
  mouse.GetPressCounts();     // presses made before the tool started do not count
  PageKeysTaken pageKeys(p);  // the page moves over a larger drawing meanwhile
  for (;;) {
    if (ToolCancelled(p)) return false;
    ScrollByInput(p);
    std::tie(p.pointerPixelX, p.pointerPixelY) = mouse.GetPointer();
    TrackPointer(p, column, row);
    PushPointerOffLabels(p, column, row);
    auto [leftPresses, rightPresses] = mouse.GetPressCounts();
    if (leftPresses != 0) return true;
    if (rightPresses != 0) {
      if (rightPressed == nullptr) continue;
      *rightPressed = true;
      return true;
    }
  }
}

}  // namespace celbox
