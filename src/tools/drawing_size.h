// The drawing's size (Alt-S): a prompt over the bottom bar for its columns and rows. The cells
// that stay keep their place; new ones are blank; the page stays within the drawing.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "program/program.h"

namespace celbox {

void SizeHandler(Program& p);

// "160x400" (or "160 400", "160,400") as columns and rows within the largest drawing; none for
// anything else.
std::optional<std::pair<int, int>> ParseDrawingSize(std::string_view text);

}  // namespace celbox
