// SaveDrawing: rows 1 to 21 of the drawing as a plain text file of 21 lines, or as a printout.
#include "files/save.h"

#include <string>

#include "base/text.h"
#include "files/ansi.h"
#include "files/file_menu.h"
#include "files/rescue.h"

namespace celbox {

namespace {

constexpr int kGridRows = 21;
constexpr int kGridColumns = 80;
constexpr char kEndOfFile = 26;  // a character device would take it as the end of the data
const std::string kLineEnd = "\r\n";
const std::string kPrinterSetUp = "\x1bt1";  // ESC/P: the graphics character table
const std::string kPageEnd = "\f\r\n";

ColourGrid ReadGrid(Program& p) {
  ColourGrid grid{};
  for (int row = 1; row <= kGridRows; ++row) {
    for (int column = 1; column <= kGridColumns; ++column) {
      Cell& cell = grid[row - 1][column - 1];
      cell.ch = static_cast<uint8_t>(p.console.ReadChar(row, column));
      cell.attr = static_cast<uint8_t>(p.console.ReadAttribute(row, column));
    }
  }
  return grid;
}

// One row as a line: every character (a blank for the codes below 33 when printing), the
// trailing blanks removed, and the line end.
std::string LineOf(const ColourGrid::value_type& cells, bool printing) {
  std::string line;
  for (Cell cell : cells) line += static_cast<char>(printing && cell.ch < 33 ? ' ' : cell.ch);
  line.erase(line.find_last_not_of(' ') + 1);
  return line + kLineEnd;
}

void Write(FileStream& out, std::string bytes) {
  if (out.isDevice()) std::erase(bytes, kEndOfFile);
  out.write(bytes);
}

}  // namespace

DrawingGrid CharactersOf(const ColourGrid& cells) {
  DrawingGrid grid{};
  for (std::size_t row = 0; row < grid.size(); ++row) {
    for (std::size_t column = 0; column < grid[row].size(); ++column) {
      grid[row][column] = cells[row][column].ch;
    }
  }
  return grid;
}

std::string DrawingFileText(const ColourGrid& grid) {
  std::string text;
  for (const auto& row : grid) text += LineOf(row, false);
  return text;
}

void RepaintDrawing(Program& p, const DrawingGrid& grid) {
  p.console.ClearScreen();
  for (int row = 1; row <= kGridRows; ++row) {
    for (int column = 1; column <= kGridColumns; ++column) {
      p.console.SetCursor(row, column);
      p.console.WriteLine(OneChar(grid[row - 1][column - 1]));
    }
  }
}

void OnDrawingPage(Program& p, const std::function<void()>& work) {
  Console& c = p.console;
  const int active = c.activePage(), visible = c.visiblePage();
  if (active == kDrawingPage) {
    work();
    return;
  }
  const int foreground = c.foreground(), background = c.background();
  c.SelectPages(kDrawingPage, visible);
  c.SetColors(foreground, background);
  work();
  c.SelectPages(active, visible);
  c.SetColors(foreground, background);
}

void SaveDrawing(Program& p) {
  ColourGrid grid;
  OnDrawingPage(p, [&] { grid = ReadGrid(p); });
  bool printing = p.PrintRequested == -1;
  std::string target = "LPT1";
  if (!printing) PromptFileName(p, target);
  if (p.ModeActive != -1) return;

  if (p.channel) p.channel->close();
  p.channel.reset();
  p.channel = p.files.openForOutput(target);
  bool ansi = !printing && IsAnsiName(target) && !p.channel->isDevice();
  if (ansi) {
    p.channel->write(EncodeAnsiFile(grid, p.display.today()));
  } else {
    if (printing) Write(*p.channel, kPrinterSetUp);
    for (const auto& row : grid) Write(*p.channel, LineOf(row, printing));
    if (printing) Write(*p.channel, kPageEnd);
  }
  p.channel->close();
  p.channel.reset();

  // An ANSI file keeps the colours, so the drawing keeps them too.
  if (!ansi) OnDrawingPage(p, [&] { RepaintDrawing(p, CharactersOf(grid)); });
  if (!printing) NoteDrawingKept(p);
}

}  // namespace celbox
