#include "host/renderer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/cp437.h"

namespace celbox {

namespace {

constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";

// PC colour order is black, blue, green, cyan, red, magenta, brown, grey; ANSI swaps blue and
// red, cyan and brown.
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<std::array<uint8_t, 3>, 16> kVgaRgb = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out += digits[--count];
}

using Row = std::array<Cell, kColumns>;

// Cells are plain bytes: whole rows compare as memory, which keeps an idle frame cheap.
bool SameRow(const Row& a, const Row& b) {
  return std::memcmp(&a, &b, sizeof(Row)) == 0;
}

bool SameCells(const Frame& a, const Frame& b) {
  static_assert(sizeof(Cell) == 2, "a cell is its two bytes");
  return std::memcmp(&a.cells, &b.cells, sizeof a.cells) == 0;
}

bool SameCursor(const Frame& a, const Frame& b) {
  return a.cursorShown == b.cursorShown && a.cursorRow == b.cursorRow &&
         a.cursorColumn == b.cursorColumn;
}

}  // namespace

void Renderer::render(const Frame& frame, int rows, std::string& out) {
  int visibleRows = std::min(rows, kRows);
  bool full = !valid_ || rows != shownRows_;
  if (!full && SameCells(frame, shown_) && SameCursor(frame, shown_)) return;

  std::size_t start = out.size();
  out += kBeginUpdate;
  if (full) {
    out += "\x1b[0m\x1b[H\x1b[2J";  // also blanks whatever lies beyond the 80 x 25 cells
    pen_ = Pen{};
    pen_.blink = 0;
    cursorRow_ = 1;
    cursorColumn_ = 1;
  }
  for (int row = 1; row <= visibleRows; ++row) {
    const auto& cells = frame.cells[row - 1];
    const auto& before = shown_.cells[row - 1];
    if (!full && SameRow(cells, before)) continue;
    for (int column = 1; column <= kColumns; ++column) {
      if (full || cells[column - 1] != before[column - 1]) {
        paintCell(row, column, cells[column - 1], out);
      }
    }
  }
  placeCursor(frame, visibleRows, out);
  shown_ = frame;
  shownRows_ = rows;
  valid_ = true;
  if (out.size() == start + kBeginUpdate.size()) {
    out.resize(start);  // the cursor moved while hidden: nothing to show
    return;
  }
  out += kEndUpdate;
}

void Renderer::paintCell(int row, int column, Cell cell, std::string& out) {
  moveTo(row, column, out);
  setAttribute(cell.attr, out);
  out += Cp437Utf8(cell.ch);
  // Where a terminal leaves its cursor after the last column differs: treat it as unknown.
  cursorColumn_ = column == kColumns ? 0 : column + 1;
}

void Renderer::moveTo(int row, int column, std::string& out) {
  if (cursorRow_ == row && cursorColumn_ == column) return;
  out += "\x1b[";
  if (cursorRow_ == row && cursorColumn_ > 0 && column > cursorColumn_) {
    if (column - cursorColumn_ > 1) AppendNumber(out, column - cursorColumn_);
    out += 'C';
  } else {
    AppendNumber(out, row);
    if (column > 1) {
      out += ';';
      AppendNumber(out, column);
    }
    out += 'H';
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Renderer::setAttribute(uint8_t attribute, std::string& out) {
  int foreground = attribute & 15;
  int background = (attribute >> 4) & 7;
  int blink = attribute >> 7;
  if (foreground == pen_.foreground && background == pen_.background && blink == pen_.blink) {
    return;
  }
  out += "\x1b[";
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (blink != pen_.blink) {
    separate();
    out += blink ? "5" : "25";
  }
  if (foreground != pen_.foreground) {
    separate();
    appendColour(foreground, false, out);
  }
  if (background != pen_.background) {
    separate();
    appendColour(background, true, out);
  }
  out += 'm';
  pen_ = Pen{foreground, background, blink};
}

void Renderer::appendColour(int pcColour, bool background, std::string& out) const {
  if (trueColor_) {
    out += background ? "48;2;" : "38;2;";
    const auto& rgb = kVgaRgb[pcColour];
    AppendNumber(out, rgb[0]);
    out += ';';
    AppendNumber(out, rgb[1]);
    out += ';';
    AppendNumber(out, rgb[2]);
    return;
  }
  int ansi = kPcToAnsi[pcColour & 7];
  AppendNumber(out, background ? 40 + ansi : (pcColour >= 8 ? 90 : 30) + ansi);
}

void Renderer::placeCursor(const Frame& frame, int visibleRows, std::string& out) {
  bool show = frame.cursorShown && frame.cursorRow <= visibleRows;
  if (show) {
    if (!cursorShapeSent_) {
      out += "\x1b[4 q";  // a steady underline: the nearest to the PC's short mid-cell bar
      cursorShapeSent_ = true;
    }
    moveTo(frame.cursorRow, std::min(frame.cursorColumn, kColumns), out);
  }
  if (cursorVisible_ != static_cast<int>(show)) {
    out += show ? "\x1b[?25h" : "\x1b[?25l";
    cursorVisible_ = show;
  }
}

}  // namespace celbox
