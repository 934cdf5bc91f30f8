// Reading a program's pages back: a cell, the characters of part of a row, a row as a line of
// text. The drawing page unless another is named. And a row of a frame the display was given.
#pragma once

#include <string>

#include "program/program.h"

namespace celbox::testing {

inline const Cell& At(const Program& p, int row, int column, int page = kDrawingPage) {
  return p.console.cellAt(page, row, column);
}

inline std::string TextAt(const Program& p, int row, int from = 1, int to = kColumns,
                          int page = kDrawingPage) {
  std::string text;
  for (int column = from; column <= to; ++column)
    text += static_cast<char>(At(p, row, column, page).ch);
  return text;
}

// The whole row with its trailing blanks cut.
inline std::string Line(const Program& p, int row, int page = kDrawingPage) {
  std::string text = TextAt(p, row, 1, kColumns, page);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Row `row` (1..25) of a frame as its characters, all 80 of them or with the trailing blanks cut.
inline std::string FrameRow(const Frame& frame, int row, bool trimmed = false) {
  std::string text;
  for (const Cell& cell : frame.cells[row - 1]) text += static_cast<char>(cell.ch);
  if (trimmed) text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace celbox::testing
