// Reading a program's pages back: a cell, the characters of part of a row, a row as a line of
// text. The drawing page unless another is named.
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

}  // namespace celbox::testing
