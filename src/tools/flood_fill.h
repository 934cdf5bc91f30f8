// The connected region (four directions) of cells equal to one cell, filled without recursion.
#pragma once

#include <cstddef>

#include "tools/cell_grid.h"

namespace celbox {

// Every cell joined to (x, y) through cells equal to it in character and attribute becomes
// `with`. Works by runs of a row on a stack of its own, so no call depth grows with the region.
// Returns the number of cells changed.
std::size_t FloodFill(CellGrid& grid, int x, int y, Cell with);

}  // namespace celbox
