// Moving the page over a drawing larger than it: the wheel, PgUp and PgDn, Ctrl-Home and
// Ctrl-End, and where the page stands, shown at the end of the status line. A drawing of the
// page's own size never moves, and its screens stay as they are.
#pragma once

#include <string>
#include <string_view>

#include "program/program.h"

namespace celbox {

// Rows and columns one step of the wheel moves the page.
inline constexpr int kWheelRows = 3;
inline constexpr int kWheelColumns = 8;

// The drawing is larger than the page: there is a position to show.
bool DrawingLargerThanPage(const Program& p);

// Moves the page by `rows` and `columns` (kept within the drawing), shows the drawing there and
// where the page stands; false when it stays where it was.
bool ScrollPage(Program& p, int rows, int columns);
// Moves the page so that it shows drawing cell (row, column), as little as it takes.
bool ScrollToCell(Program& p, int row, int column);
// The page keys taken since the last call, and the wheel's steps: true when the page moved.
bool ScrollByInput(Program& p);

// For its lifetime the page keys are taken for the loop that made it (and not for the
// handlers that run above it), which calls ScrollByInput once a pass.
class PageKeysTaken {
 public:
  explicit PageKeysTaken(Program& p);
  ~PageKeysTaken();
  PageKeysTaken(const PageKeysTaken&) = delete;
  PageKeysTaken& operator=(const PageKeysTaken&) = delete;

 private:
  Program& p_;
  int levelBefore_;
};

// What the end of the status line says of the page, from column kPagePositionColumn: "rows
// 22-42 of 404" for a drawing taller than the page; empty for a drawing of the page's size.
inline constexpr int kPagePositionColumn = 55;
std::string PagePosition(const Program& p);
// Writes it there (the colours, page and cursor in force kept).
void ShowPagePosition(Program& p);

}  // namespace celbox
