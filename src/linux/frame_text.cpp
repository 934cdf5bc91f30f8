/*
 * Turns code page 437 screen content into UTF-8 text, from a whole frame or from lines written on
 * the shell page.
 */
#include "linux/frame_text.h"

#include "base/cp437.h"

namespace celbox {

std::string FrameText(const Frame& frame, std::string_view lineEnd) {
  std::string text;
  // With `last` still -1, an all-blank frame skips the final loop and gives empty text.
  int first = 0, last = -1;
  std::string lines[kRows];
  for (int row = 0; row < kRows; ++row) {
    for (const Cell& cell : frame.cells[row]) lines[row] += Cp437Utf8(cell.ch);
    // On an all-blank row npos + 1 wraps to 0, erasing everything.
    lines[row].erase(lines[row].find_last_not_of(' ') + 1);
    if (!lines[row].empty()) {
      if (last < 0) first = row;
      last = row;
    }
  }
  for (int row = first; row <= last; ++row) (text += lines[row]) += lineEnd;
  return text;
}

std::string ShellPageText(const std::vector<std::string>& written) {
  std::string text;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += Cp437TextUtf8(written[i]);
  }
  return text;
}

}  // namespace celbox
