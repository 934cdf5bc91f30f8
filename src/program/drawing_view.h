// The drawing page as a window onto the drawing: page rows 1 to 21 show drawing rows top to
// top + 20, page columns 1 to 80 drawing columns left to left + 79. Whatever the console writes
// on those rows of the page is written through to the drawing cells it shows, so the tools that
// write the screen write the drawing; what changes the drawing directly (undo, a retrieve, a
// tool working beyond the page) shows through put() and show().
#pragma once

#include "art/drawing.h"
#include "console/console.h"

namespace celbox {

// Rows 1 to kDrawingRows of the drawing page show the drawing; the bottom bar lies below.
inline constexpr int kDrawingRows = Drawing::kNewRows;

class DrawingView {
 public:
  static constexpr int kRows = kDrawingRows;
  static constexpr int kColumns = celbox::kColumns;

  // Watches `page` of `console` from now on.
  DrawingView(Console& console, Drawing& drawing, int page);
  DrawingView(const DrawingView&) = delete;
  DrawingView& operator=(const DrawingView&) = delete;

  Console& console() { return console_; }
  Drawing& drawing() { return drawing_; }
  const Drawing& drawing() const { return drawing_; }
  int page() const { return page_; }
  // The drawing row shown on page row 1 and the drawing column shown in page column 1.
  int top() const { return top_; }
  int left() const { return left_; }

  // The drawing cell under a page cell (rows 1..kRows), and whether the drawing has it.
  int drawingRow(int pageRow) const { return top_ + pageRow - 1; }
  int drawingColumn(int pageColumn) const { return left_ + pageColumn - 1; }
  bool showsCell(int row, int column) const {
    return row >= top_ && row < top_ + kRows && column >= left_ && column < left_ + kColumns;
  }

  // A drawing cell, and the page cell that shows it.
  void put(int row, int column, Cell cell);
  // The page's drawing rows as the drawing has them (after the drawing changed whole).
  void show();
  // Moves the window (kept within the drawing) and shows it; false when it stays where it is.
  bool moveTo(int top, int left);
  // The window kept within the drawing after a change of its size.
  void fit() { moveTo(top_, left_); }

 private:
  void takeRows(int page, int firstRow, int lastRow);
  Cell shownAt(int pageRow, int pageColumn) const;

  Console& console_;
  Drawing& drawing_;
  const int page_;
  int top_ = 1;
  int left_ = 1;
  bool showing_ = false;  // the page is being written from the drawing: nothing to take back
};

}  // namespace celbox
