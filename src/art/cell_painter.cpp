#include "art/cell_painter.h"

#include <algorithm>

namespace celbox {

CellPainter::CellPainter(int width, uint8_t attribute) : attribute(attribute), width_(width) {
  image_.width = width;
}

void CellPainter::put(uint8_t ch) {
  if (column_ >= width_) {
    ++row_;
    column_ = 0;
  }
  if (row_ >= kArtMostRows) {
    tooTall_ = true;
    return;
  }
  image_.growTo(row_ + 1);
  image_.at(row_, column_) = {ch, attribute};
  ++column_;
}

void CellPainter::moveTo(int64_t row, int64_t column) {
  row_ = static_cast<int>(std::clamp<int64_t>(row, 0, kArtMostRows));
  column_ = static_cast<int>(std::clamp<int64_t>(column, 0, width_ - 1));
}

void CellPainter::clearToRowEnd() {
  if (row_ >= kArtMostRows || column_ >= width_) return;
  image_.growTo(row_ + 1);
  for (int c = column_; c < width_; ++c) image_.at(row_, c) = {32, attribute};
}

void CellPainter::fillArea(int rows, int columns, Cell cell) {
  const int last = std::min(row_ + rows, kArtMostRows);
  if (last > row_) image_.growTo(last);
  for (int r = row_; r < last; ++r) {
    for (int c = column_; c < std::min(column_ + columns, width_); ++c) image_.at(r, c) = cell;
  }
}

void CellPainter::clear() {
  image_.cells.clear();
  image_.height = 0;
  row_ = column_ = 0;
}

void CellPainter::text(uint8_t byte) {
  switch (byte) {
    case '\r':
      carriageReturn();
      break;
    case '\n':
      lineFeed();
      break;
    case '\t':
      tab();
      break;
    default:
      put(byte);
  }
}

}  // namespace celbox
