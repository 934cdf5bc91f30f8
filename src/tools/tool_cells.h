// The drawing as the grid a tool works its shape out on, and the ink it draws with.
#pragma once

#include <algorithm>
#include <cstdint>

#include "program/program.h"
#include "tools/cell_grid.h"

namespace celbox {

// The whole drawing, by 0-based drawing column and row: read as the screen reads a cell (code
// 0 as a blank), written through the view, so that the page shows what changes on it and the
// undo history keeps every changed cell.
class DrawingCells final : public CellGrid {
 public:
  // Rows below `lastRow` (a drawing row) stay as they are.
  explicit DrawingCells(Program& p, int lastRow = Drawing::kMostRows) : p_(p), lastRow_(lastRow) {}
  int width() const override { return p_.drawing.columns(); }
  int height() const override { return std::min(p_.drawing.rows(), lastRow_); }
  Cell at(int x, int y) const override;
  void set(int x, int y, Cell cell) override { p_.view.put(y + 1, x + 1, cell); }

  // The 0-based drawing column and row of a cell of the page.
  int xOf(int pageColumn) const { return p_.view.drawingColumn(pageColumn) - 1; }
  int yOf(int pageRow) const { return p_.view.drawingRow(pageRow) - 1; }

 private:
  Program& p_;
  int lastRow_;
};

// Writes `code` at drawing cell (row, column) in the colours in force, as the console writes it
// where the page shows that cell, and into the drawing where the page does not show it; nothing
// outside the drawing. With Bar::Page the bottom bar's rows count as the page's (a corner clicked
// there: the bar's redraw takes the cells back, as it always has).
enum class Bar { Page, NotPage };
void PutAt(Program& p, int row, int column, uint8_t code, Bar bar = Bar::Page);
// The drawing's cell as the screen reads one: code 0 a blank.
uint8_t CodeAt(const Program& p, int row, int column);

// The current character in the colours in force, or `instead` when none is chosen.
Cell InkOf(const Program& p, uint8_t instead);

}  // namespace celbox
