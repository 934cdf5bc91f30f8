#include "terminal/renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "base/cp437.h"
#include "base/nearest_colour.h"
#include "base/pc_colours.h"
#include "terminal/narrow_glyphs.h"
#include "terminal/sequences.h"

namespace celbox {

namespace {

using namespace sequences;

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

// Code 0, the space and code 255 show nothing but their background: neither the foreground
// colour nor blink of such a cell can be seen.
bool IsBlank(Cell cell) {
  return cell.ch == 0 || cell.ch == ' ' || cell.ch == 255;
}

// The PC colour of the background: with iCE colours bit 7 makes it one of the bright ones.
int Background(Cell cell, bool ice) {
  return ((cell.attr >> 4) & 7) | (ice && (cell.attr & 0x80) ? 8 : 0);
}

// The two cells look the same on the screen.
bool LooksSame(Cell a, Cell b, bool ice) {
  return a == b || (IsBlank(a) && IsBlank(b) && Background(a, ice) == Background(b, ice));
}

int Digits(int n) {
  return n >= 100 ? 3 : n >= 10 ? 2 : 1;
}

// Rows 1 to kRegionRows show the drawing, which moves a few rows at a time: a frame that is the
// one shown moved up or down by at most kMostScroll of them is scrolled by the terminal in a
// region of those rows, and only the rows that come in are sent.
constexpr int kRegionRows = 21;
constexpr int kMostScroll = 10;
// A scroll is sent when it saves at least this many rows' repaint.
constexpr int kLeastRowsSaved = 3;

// A frame this small goes out without the synchronized-update brackets, which would be most of
// its bytes: it is one short write, which a terminal takes and shows whole.
constexpr std::size_t kBareFrameLimit = 64;

}  // namespace

void Renderer::render(const Frame& frame, int rows, std::string& out, bool wholeTerminal) {
  int visibleRows = std::min(rows, kRows);
  // A change of colour mode changes how every cell shows.
  bool full =
      !valid_ || rows != shownRows_ || frame.ice != shown_.ice || frame.palette != shown_.palette;
  ice_ = frame.ice;
  if (frame.palette != palette_) takePalette(frame.palette);
  if (!full && SameCells(frame, shown_) && SameCursor(frame, shown_)) return;

  std::size_t start = out.size();
  // After a clear that leaves blanks of a known colour, only what differs from them is painted;
  // after any other, every cell.
  bool every = false;
  if (full) {
    every = !clear(frame, visibleRows, wholeTerminal, out);
    unknownRow_.fill(false);
  } else if (visibleRows >= kRegionRows) {
    scrollRegion(frame, out);
  }
  for (int row = 1; row <= visibleRows; ++row) {
    const bool unknown = unknownRow_[row - 1];
    if (!every && !unknown && SameRow(frame.cells[row - 1], shown_.cells[row - 1])) continue;
    renderRow(row, frame, every || unknown, wholeTerminal, out);
  }
  unknownRow_.fill(false);
  if (lineDrawing_) {
    out += kAsciiSet;  // no frame leaves the line-drawing set behind
    lineDrawing_ = false;
  }
  placeCursor(frame, visibleRows, out);
  shown_ = frame;
  shownRows_ = rows;
  valid_ = true;
  std::size_t size = out.size() - start;
  if (size == 0 || size <= kBareFrameLimit) return;  // nothing to show, or a short write
  out.insert(start, kBeginUpdate);
  out += kEndUpdate;
}

void Renderer::scrollRegion(const Frame& frame, std::string& out) {
  auto same = [&](int row, int shownRow) {
    return SameRow(frame.cells[row - 1], shown_.cells[shownRow - 1]);
  };
  int changed = 0;
  for (int row = 1; row <= kRegionRows; ++row) changed += same(row, row) ? 0 : 1;
  if (changed < kLeastRowsSaved) return;
  // The shift (positive: the picture moved up) whose rows match best.
  int bestShift = 0, bestMatching = 0;
  for (int shift = -kMostScroll; shift <= kMostScroll; ++shift) {
    if (shift == 0) continue;
    int matching = 0;
    for (int row = 1; row <= kRegionRows; ++row) {
      const int from = row + shift;
      if (from >= 1 && from <= kRegionRows && same(row, from)) ++matching;
    }
    if (matching > bestMatching) {
      bestMatching = matching;
      bestShift = shift;
    }
  }
  if (bestShift == 0 || changed - (kRegionRows - bestMatching) < kLeastRowsSaved) return;

  out += kDrawingScrollRegion;
  const int rows = std::abs(bestShift);
  if (bestShift > 0) {
    out += kLastRegionRow;
    out.append(static_cast<std::size_t>(rows), '\n');
  } else {
    for (int i = 0; i < rows; ++i) out += kReverseIndex;  // from the region's first row, home
  }
  out += kWholeScrollRegion;
  cursorRow_ = cursorColumn_ = 0;  // the region's changes put it home: not relied upon
  // What the terminal now shows: the rows moved, those that came in unknown.
  if (bestShift > 0) {
    for (int row = 1; row <= kRegionRows - rows; ++row) {
      shown_.cells[row - 1] = shown_.cells[row + rows - 1];
    }
    for (int row = kRegionRows - rows + 1; row <= kRegionRows; ++row) unknownRow_[row - 1] = true;
  } else {
    for (int row = kRegionRows; row > rows; --row) {
      shown_.cells[row - 1] = shown_.cells[row - rows - 1];
    }
    for (int row = 1; row <= rows; ++row) unknownRow_[row - 1] = true;
  }
}

// Clears the terminal (also whatever lies beyond the 80 x 25 cells). Where the terminal erases in
// the background colour and nothing lies beyond, the clear is made in the background most
// blanks of the frame have, and is then what the terminal is known to show: returns true.
bool Renderer::clear(const Frame& frame, int rows, bool wholeTerminal, std::string& out) {
  pen_ = Pen{};
  pen_.blink = 0;
  cursorRow_ = 1;
  cursorColumn_ = 1;
  if (!backgroundErase_ || !wholeTerminal) {
    out += kResetColours;
    out += kClearScreen;
    return false;
  }
  std::array<int, 16> blanks{};
  for (int row = 0; row < rows; ++row) {
    for (Cell cell : frame.cells[row]) {
      if (IsBlank(cell)) ++blanks[static_cast<std::size_t>(Background(cell, ice_))];
    }
  }
  int background =
      static_cast<int>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
  out += kCsi;
  out += "0;";
  appendColour(background, true, out);
  out += 'm';
  out += kClearScreen;
  pen_.background = background;
  const auto blank = static_cast<uint8_t>((background & 8 ? 0x80 : 0) | (background & 7) << 4 | 7);
  for (auto& row : shown_.cells) row.fill(Cell{' ', blank});
  return true;
}

void Renderer::renderRow(int row, const Frame& frame, bool every, bool wholeTerminal,
                         std::string& out) {
  const Row& cells = frame.cells[row - 1];
  const Row& before = shown_.cells[row - 1];
  for (int column = 1; column <= kColumns;) {
    Cell cell = cells[column - 1];
    if (!every && LooksSame(cell, before[column - 1], ice_)) {
      ++column;
      continue;
    }
    if (backgroundErase_ && IsBlank(cell)) {
      // A run of blanks of one background: erased in one go when that is shorter than writing
      // the ones that changed.
      int end = column;
      int changed = 0;
      while (end <= kColumns && IsBlank(cells[end - 1]) &&
             Background(cells[end - 1], ice_) == Background(cell, ice_)) {
        if (every || !LooksSame(cells[end - 1], before[end - 1], ice_)) ++changed;
        ++end;
      }
      int length = end - column;
      if (end > kColumns && wholeTerminal && changed > 3) {
        moveTo(row, column, out);
        setAttribute(cell, out);
        out += kEraseToEndOfRow;
        return;
      }
      int eraseBytes = 3 + (length > 1 ? Digits(length) : 0);
      if (changed > eraseBytes + 2) {  // the move past the run costs a few bytes more
        moveTo(row, column, out);
        setAttribute(cell, out);
        out += kCsi;
        if (length > 1) AppendNumber(out, length);
        out += 'X';
        column = end;
        continue;
      }
    }
    paintCell(row, column, cell, out);
    ++column;
  }
}

void Renderer::paintCell(int row, int column, Cell cell, std::string& out) {
  moveTo(row, column, out);
  setAttribute(cell, out);
  appendGlyph(cell, out);
  // Where a terminal leaves its cursor after the last column differs: treat it as unknown.
  cursorColumn_ = column == kColumns ? 0 : column + 1;
}

void Renderer::appendGlyph(Cell cell, std::string& out) {
  if (!narrow_) {
    out += IsBlank(cell) ? std::string_view(" ") : Cp437Utf8(cell.ch);
    return;
  }
  NarrowGlyph glyph = IsBlank(cell) ? NarrowGlyph{' ', false} : NarrowGlyphOf(cell.ch);
  if (glyph.lineDrawing != lineDrawing_) {
    out += glyph.lineDrawing ? kLineDrawingSet : kAsciiSet;
    lineDrawing_ = glyph.lineDrawing;
  }
  out += glyph.byte;
}

// The shortest of the moves that reach the cell: the absolute one, or a vertical step (a line
// feed, up or down) with a horizontal one (backspaces, a carriage return, left or right).
void Renderer::moveTo(int row, int column, std::string& out) {
  if (cursorRow_ == row && cursorColumn_ == column) return;
  std::string best(kCsi);
  if (row > 1 || column > 1) AppendNumber(best, row);
  if (column > 1) {
    best += ';';
    AppendNumber(best, column);
  }
  best += 'H';
  if (cursorRow_ > 0) {
    std::string step;
    int down = row - cursorRow_;
    if (down == 1) {
      step += '\n';  // the output is raw: a line feed moves down and keeps the column
    } else if (down != 0) {
      step += kCsi;
      if (std::abs(down) > 1) AppendNumber(step, std::abs(down));
      step += down > 0 ? 'B' : 'A';
    }
    auto right = [](int n) {
      std::string move(kCsi);
      if (n > 1) AppendNumber(move, n);
      return move + 'C';
    };
    std::string across = "\r";  // from wherever the cursor stands in the row
    if (column > 1) across += right(column - 1);
    if (cursorColumn_ > 0 && cursorColumn_ != column) {
      int left = cursorColumn_ - column;
      std::string direct;
      if (left < 0) {
        direct = right(-left);
      } else if (left <= 3) {
        direct.assign(static_cast<std::size_t>(left), '\b');
      } else {
        direct = kCsi;
        AppendNumber(direct, left);
        direct += 'D';
      }
      if (direct.size() < across.size()) across = direct;
    } else if (cursorColumn_ == column) {
      across.clear();
    }
    step += across;
    if (step.size() < best.size()) best = step;
  }
  out += best;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Renderer::setAttribute(Cell cell, std::string& out) {
  int foreground = cell.attr & 15;
  int background = Background(cell, ice_);
  int blink = ice_ ? 0 : cell.attr >> 7;
  // A blank needs its background only.
  bool glyph = !IsBlank(cell);
  bool sendBlink = glyph && blink != pen_.blink;
  bool sendForeground = glyph && foreground != pen_.foreground;
  bool sendBackground = background != pen_.background;
  if (!sendBlink && !sendForeground && !sendBackground) return;
  out += kCsi;
  bool first = true;
  auto separate = [&] {
    if (!first) out += ';';
    first = false;
  };
  if (sendBlink) {
    separate();
    out += blink ? "5" : "25";
    pen_.blink = blink;
  }
  if (sendForeground) {
    separate();
    appendColour(foreground, false, out);
    pen_.foreground = foreground;
  }
  if (sendBackground) {
    separate();
    appendColour(background, true, out);
    pen_.background = background;
  }
  out += 'm';
}

// A palette of the drawing's own shows exactly in 24-bit colour, else as the nearest of the
// terminal's sixteen.
void Renderer::takePalette(const std::optional<std::array<uint32_t, 16>>& palette) {
  palette_ = palette;
  for (int i = 0; i < 16; ++i) {
    shownColour_[static_cast<std::size_t>(i)] =
        palette ? NearestPcColour((*palette)[static_cast<std::size_t>(i)]) : i;
  }
}

void Renderer::appendColour(int pcColour, bool background, std::string& out) const {
  if (trueColor_) {
    out += background ? "48;2;" : "38;2;";
    const uint32_t rgb =
        palette_ ? (*palette_)[static_cast<std::size_t>(pcColour)] : kVgaRgb[pcColour];
    AppendNumber(out, static_cast<int>(rgb >> 16));
    out += ';';
    AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>(rgb & 0xFF));
    return;
  }
  pcColour = shownColour_[static_cast<std::size_t>(pcColour)];
  int ansi = kPcAnsiSwap[pcColour & 7];
  int base = pcColour >= 8 ? (background ? 100 : 90) : (background ? 40 : 30);
  AppendNumber(out, base + ansi);
}

void Renderer::placeCursor(const Frame& frame, int visibleRows, std::string& out) {
  bool show = frame.cursorShown && frame.cursorRow <= visibleRows;
  if (show) {
    if (!cursorShapeSent_) {
      out += kUnderlineCursor;  // the nearest to the PC's short mid-cell bar
      cursorShapeSent_ = true;
    }
    moveTo(frame.cursorRow, std::min(frame.cursorColumn, kColumns), out);
  }
  if (cursorVisible_ != static_cast<int>(show)) {
    out += show ? kCursorShown : kCursorHidden;
    cursorVisible_ = show;
  }
}

}  // namespace celbox
