#include "tools/half_block_mode.h"

#include "tools/half_blocks.h"

namespace celbox {

namespace {

constexpr uint8_t kBackground = 0;

}  // namespace

void HalfBlockHandler(Program& p) {
  p.halfBlocks = !p.halfBlocks;
  p.display.setFinePointer(p.halfBlocks);
}

void PaintDot(Program& p, int column, int row, bool clear) {
  if (row < 1 || row > kDrawingRows) return;
  const int drawingRow = p.view.drawingRow(row), drawingColumn = p.view.drawingColumn(column);
  if (!p.drawing.contains(drawingRow, drawingColumn)) return;
  const bool ice = p.drawing.properties.ice;
  Dots dots = DotsOf(p.drawing.at(drawingRow, drawingColumn), ice);
  // The colour number's blink (16..31) has no place in a dot: its colour is painted.
  const uint8_t colour = clear ? kBackground : static_cast<uint8_t>(p.currentColor & 15);
  (p.mouse.PointerHalf() == 0 ? dots.top : dots.bottom) = colour;
  p.view.put(drawingRow, drawingColumn, CellOf(dots, ice));
}

}  // namespace celbox
