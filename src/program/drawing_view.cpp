#include "program/drawing_view.h"

#include <algorithm>

namespace celbox {

namespace {

// What a page cell beyond the drawing's edge shows: nothing.
constexpr Cell kBeyond{32, 7};

}  // namespace

DrawingView::DrawingView(Console& console, Drawing& drawing, int page)
    : console_(console), drawing_(drawing), page_(page) {
  console_.setRowsChanged(
      [this](int changedPage, int firstRow, int lastRow) { takeRows(changedPage, firstRow, lastRow); });
}

void DrawingView::takeRows(int page, int firstRow, int lastRow) {
  if (page != page_ || showing_) return;
  const int last = std::min(lastRow, kRows);
  const int columns = std::min(kColumns, drawing_.columns() - left_ + 1);
  for (int pageRow = std::max(firstRow, 1); pageRow <= last; ++pageRow) {
    const int row = drawingRow(pageRow);
    if (row > drawing_.rows()) break;
    for (int column = 1; column <= columns; ++column) {
      Cell cell = console_.cellAt(page_, pageRow, column);
      if (cell.ch == 0) cell.ch = ' ';  // code 0 shows and reads as a blank, in its colours
      drawing_.set(row, drawingColumn(column), cell);
    }
  }
}

Cell DrawingView::shownAt(int pageRow, int pageColumn) const {
  const int row = drawingRow(pageRow), column = drawingColumn(pageColumn);
  return drawing_.contains(row, column) ? drawing_.at(row, column) : kBeyond;
}

void DrawingView::put(int row, int column, Cell cell) {
  drawing_.set(row, column, cell);
  if (!showsCell(row, column) || !drawing_.contains(row, column)) return;
  showing_ = true;
  console_.storeCell(page_, row - top_ + 1, column - left_ + 1, cell);
  showing_ = false;
}

void DrawingView::show() {
  showing_ = true;
  for (int pageRow = 1; pageRow <= kRows; ++pageRow) {
    for (int column = 1; column <= kColumns; ++column) {
      console_.storeCell(page_, pageRow, column, shownAt(pageRow, column));
    }
  }
  showing_ = false;
}

bool DrawingView::moveTo(int top, int left) {
  top = std::clamp(top, 1, std::max(1, drawing_.rows() - kRows + 1));
  left = std::clamp(left, 1, std::max(1, drawing_.columns() - kColumns + 1));
  const bool moved = top != top_ || left != left_;
  top_ = top;
  left_ = left;
  show();
  return moved;
}

}  // namespace celbox
