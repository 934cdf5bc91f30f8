#include "tools/copy_block.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/text.h"
#include "screen/bottom_bar.h"
#include "screen/layout.h"
#include "screen/page_scroll.h"
#include "screen/status_line.h"
#include "screen/tool_frame.h"
#include "tools/corners.h"
#include "tools/glyph_mirror.h"
#include "tools/tool_cells.h"

namespace celbox {

namespace {

constexpr std::string_view kPastePrompt =
    "                   choose TOP LEFT corner to paste to          ";


// Character codes of the block, by row offset and then column offset.
class BlockBuffer {
 public:
  BlockBuffer(int rows, int columns) { make(rows, columns); }
  void make(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    codes_.assign(static_cast<std::size_t>(rows) * columns, 0);
  }
  int16_t& at(int rowOffset, int columnOffset) {
    return codes_[static_cast<std::size_t>(rowOffset) * columns_ + columnOffset];
  }
  // The block in a mirror, its glyphs turned with it.
  void flipLeftRight() {
    for (int i = 0; i < rows_; ++i) {
      std::reverse(&at(i, 0), &at(i, 0) + columns_);
      for (int j = 0; j < columns_; ++j) at(i, j) = MirrorLeftRight(static_cast<uint8_t>(at(i, j)));
    }
  }
  void flipTopBottom() {
    for (int i = 0; i < rows_ / 2; ++i)
      std::swap_ranges(&at(i, 0), &at(i, 0) + columns_, &at(rows_ - 1 - i, 0));
    for (int16_t& code : codes_) code = MirrorTopBottom(static_cast<uint8_t>(code));
  }

 private:
  int rows_ = 0;
  int columns_ = 0;
  std::vector<int16_t> codes_;
};

}  // namespace

void CopyHandler(Program& p) {
  ToolFrame frame(p, ToolFrame::End::BarModePointer);
  CopyBlock(p);
}

void MoveHandler(Program& p) {
  ToolFrame frame(p, ToolFrame::Start::Mode, ToolFrame::End::BarModePointer, &p.moveRequested);
  CopyBlock(p);
}

void CopyBlock(Program& p) {
  Console& console = p.console;
  MouseDriver& mouse = p.mouse;

  BlockBuffer buffer(22, 81);
  int left = 0, top = 0, right = 0, bottom = 0;
  PickCorners(p, left, top, right, bottom);
  mouse.HidePointer();
  if (ToolCancelled(p)) return;

  int rowExtent = bottom - top;
  int columnExtent = right - left;
  buffer.make(rowExtent + 1, columnExtent + 1);

  // The whole block is in the buffer before anything is pasted, so an overlapping paste
  // comes out intact. The corners are drawing cells, so the block may be taller and wider than
  // the page; a corner on the bottom bar reads the bar's cells there, as the page's cells always
  // were.
  for (int i = 0; i <= rowExtent; ++i) {
    for (int j = 0; j <= columnExtent; ++j) {
      const int row = top + i, column = left + j;
      const int pageRow = row - p.view.top() + 1, pageColumn = column - p.view.left() + 1;
      const bool onPage =
          pageRow >= 1 && pageRow <= kRows && pageColumn >= 1 && pageColumn <= kColumns;
      buffer.at(i, j) = static_cast<int16_t>(onPage ? console.ReadChar(pageRow, pageColumn)
                                                    : CodeAt(p, row, column));
      if (p.moveRequested) PutAt(p, row, column, ' ');
    }
  }
  console.Delay(0.25);

  console.SetCursor(layout::kToolPromptRow, 1);
  console.WriteLine(kPastePrompt);
  mouse.ShowPointer();

  // The press counts are not cleared first: a press made since the second corner is the click.
  // X and Y turn the block over meanwhile, and the page may move to the place to paste to.
  int pasteColumn = 0, pasteRow = 0;
  PageKeysTaken pageKeys(p);
  for (;;) {
    if (ToolCancelled(p)) return;
    ScrollByInput(p);
    const std::string key = console.PollKey();
    if (key == "x" || key == "X") buffer.flipLeftRight();
    if (key == "y" || key == "Y") buffer.flipTopBottom();
    std::tie(p.pointerPixelX, p.pointerPixelY) = mouse.GetPointer();
    TrackPointer(p, pasteColumn, pasteRow);
    PushPointerOffLabels(p, pasteColumn, pasteRow);
    if (mouse.GetPressCounts().first != 0) break;
  }

  mouse.HidePointer();
  // Anywhere in the drawing: what lies past its end is left out, and so is the bottom bar (a
  // paste clicked there writes nothing on it).
  if (pasteRow <= kDrawingRows) {
    const int row0 = p.view.drawingRow(pasteRow), column0 = p.view.drawingColumn(pasteColumn);
    for (int i = 0; i <= rowExtent; ++i) {
      for (int j = 0; j <= columnExtent; ++j) {
        const int row = row0 + i, column = column0 + j;
        if (!p.drawing.contains(row, column)) continue;
        PutAt(p, row, column, static_cast<uint8_t>(buffer.at(i, j)), Bar::NotPage);
      }
    }
  }
  console.Delay(0.25);
  mouse.ShowPointer();
}

}  // namespace celbox
