#include "console/text_screen.h"

#include <algorithm>
#include <cstring>

#include "base/failure.h"

namespace celbox {

namespace {

constexpr int kScrollRows = 24;  // rows 1..24 scroll; row 25 never does

void Require(bool valid) {
  if (!valid) throw Failure(failures::kIllegalFunctionCall);
}

bool InRange(int value, int low, int high) {
  return value >= low && value <= high;
}

uint8_t AttributeFor(int foreground, int background) {
  return static_cast<uint8_t>(((background & 7) << 4) | (foreground & 15) |
                              (foreground >= 16 ? 128 : 0));
}

// The decimal text of a number with its sign, into `out`; returns the length.
int FormatInteger(long long value, char* out) {
  char digits[24];
  int n = 0;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = 0;
  if (value < 0) out[length++] = '-';
  while (n > 0) out[length++] = digits[--n];
  return length;
}

}  // namespace

// --- Pages, cursor and colours.

void TextScreen::SelectPages(int active, int visible) {
  Require(InRange(active, 0, kPages - 1) && InRange(visible, 0, kPages - 1));
  if (pagesSelected_ && active == active_ && visible == visible_) return;
  foreground_ = 7;
  background_ = 0;
  attribute_ = 7;
  if (!pagesSelected_) {
    // The first call starts the text mode afresh.
    for (Page& p : pages_) {
      for (auto& row : p.cells) std::fill(std::begin(row), std::end(row), Cell{32, 7});
      p.cursorRow = 1;
      p.cursorColumn = 1;
      p.markRow = 1;
      p.markColumn = 1;
      ++p.generation;
    }
    pagesSelected_ = true;
  }
  active_ = active;
  visible_ = visible;
}

void TextScreen::SetCursor(int row, int column) {
  Require(InRange(row, 1, kRows) && InRange(column, 1, kColumns));
  page().cursorRow = row;
  page().cursorColumn = column;
}

void TextScreen::SetCursorColumn(int column) {
  Require(InRange(column, 1, kColumns));
  page().cursorColumn = column;
}

void TextScreen::SetCursorRow(int row) {
  Require(InRange(row, 1, kRows));
  page().cursorRow = row;
}

void TextScreen::ShowCursor(int startLine, int stopLine) {
  Require(InRange(startLine, 0, 31) && InRange(stopLine, 0, 31));
  cursorShown_ = true;
  cursorStart_ = startLine;
  cursorStop_ = stopLine;
}

void TextScreen::SetColor(int foreground) {
  Require(InRange(foreground, 0, 31));
  foreground_ = foreground;
  attribute_ = AttributeFor(foreground_, background_);
}

void TextScreen::SetColors(int foreground, int background) {
  Require(InRange(foreground, 0, 31) && InRange(background, 0, 15));
  foreground_ = foreground;
  background_ = background;
  attribute_ = AttributeFor(foreground_, background_);
}

void TextScreen::ClearScreen() {
  blankRows(1, kRows);
  page().cursorRow = 1;
  page().cursorColumn = 1;
  page().markRow = 1;
  page().markColumn = 1;
}

// --- Writing.

void TextScreen::WriteLine(std::string_view text) {
  writeBytes(text);
  newline();
}

void TextScreen::WriteNumberLine(int number) {
  char text[24];
  int length = 0;
  if (number >= 0) text[length++] = ' ';
  length += FormatInteger(number, text + length);
  text[length++] = ' ';
  writeBytes(std::string_view(text, static_cast<std::size_t>(length)));
  newline();
}

void TextScreen::WriteFormatted(std::string_view tmpl, std::initializer_list<int> values) {
  Require(tmpl.find('#') != std::string_view::npos);
  std::size_t place = 0;
  for (int value : values) {
    std::size_t field = tmpl.find('#', place);
    for (; place < field; ++place) drawChar(static_cast<uint8_t>(tmpl[place]));
    std::size_t fieldEnd = tmpl.find_first_not_of('#', field);
    if (fieldEnd == std::string_view::npos) fieldEnd = tmpl.size();
    writeField(value, static_cast<int>(fieldEnd - field));
    std::size_t next = tmpl.find('#', fieldEnd);
    if (next == std::string_view::npos) next = tmpl.size();
    for (place = fieldEnd; place < next; ++place) drawChar(static_cast<uint8_t>(tmpl[place]));
    if (place == tmpl.size()) place = 0;  // the next value begins the template again
  }
}

void TextScreen::writeField(int value, int places) {
  char digits[24];
  int length = FormatInteger(value, digits);
  if (length > places) {
    drawChar('%');
  } else {
    for (int i = length; i < places; ++i) drawChar(' ');
  }
  for (int i = 0; i < length; ++i) drawChar(static_cast<uint8_t>(digits[i]));
}

void TextScreen::TabTo(int column) {
  int target = (std::max(column, 1) - 1) % kColumns + 1;
  if (page().cursorColumn > target) newline();
  while (page().cursorColumn < target) drawGlyph(' ');
}

// --- Reading back.

int TextScreen::ReadChar(int row, int column) const {
  Require(InRange(row, 1, kRows) && InRange(column, 1, kColumns));
  uint8_t code = page().cells[row - 1][column - 1].ch;
  return code == 0 ? 32 : code;
}

int TextScreen::ReadAttribute(int row, int column) const {
  Require(InRange(row, 1, kRows) && InRange(column, 1, kColumns));
  return page().cells[row - 1][column - 1].attr;
}

int TextScreen::CursorColumn() const {
  return page().cursorColumn > kColumns ? 1 : page().cursorColumn;
}

int TextScreen::CursorRow() const {
  int row = page().cursorRow;
  if (page().cursorColumn <= kColumns) return row;
  return row < kScrollRows ? row + 1 : kScrollRows;
}

// --- The write rules.

void TextScreen::storeCell(int page, int row, int column, Cell cell) {
  Cell& stored = pages_[page].cells[row - 1][column - 1];
  if (stored == cell) return;
  stored = cell;
  ++pages_[page].generation;
  changed(page, row, row);
}

std::vector<std::string> TextScreen::takeWritten(int page) {
  Page& p = pages_[page];
  std::vector<std::string> pieces(1);
  const bool behindMark =
      p.cursorRow < p.markRow || (p.cursorRow == p.markRow && p.cursorColumn < p.markColumn);
  if (!behindMark) {
    int column = p.markColumn;
    for (int row = p.markRow; row <= p.cursorRow; ++row, column = 1) {
      const int end = row == p.cursorRow ? p.cursorColumn - 1 : kColumns;
      std::string& piece = pieces.back();
      for (; column <= end; ++column) piece += static_cast<char>(p.cells[row - 1][column - 1].ch);
      if (row == p.cursorRow) break;
      piece.erase(piece.find_last_not_of(' ') + 1);
      pieces.emplace_back();
    }
  }
  p.markRow = p.cursorRow;
  p.markColumn = p.cursorColumn;
  return pieces;
}

void TextScreen::put(int row, int column, Cell cell) {
  Cell& stored = page().cells[row - 1][column - 1];
  if (stored == cell) return;  // rewriting the same value changes nothing anyone sees
  stored = cell;
  ++page().generation;
  changed(active_, row, row);
}

void TextScreen::writeBytes(std::string_view text) {
  int room = kColumns + 1 - page().cursorColumn;
  if (static_cast<int>(text.size()) > room && page().cursorColumn > 1) newline();
  for (char c : text) drawChar(static_cast<uint8_t>(c));
}

void TextScreen::drawGlyph(uint8_t code) {
  if (page().cursorColumn > kColumns) newline();
  put(page().cursorRow, page().cursorColumn, Cell{code, attribute_});
  ++page().cursorColumn;
}

void TextScreen::drawChar(uint8_t code) {
  Page& p = page();
  switch (code) {
    case 7:
      if (bell_) bell_();
      return;
    case 9:
      do drawGlyph(' ');
      while ((p.cursorColumn - 1) % 8 != 0);
      return;
    case 10:
    case 13:
      newline();
      return;
    case 11:
      p.cursorRow = 1;
      p.cursorColumn = 1;
      return;
    case 12:
      blankRows(1, kScrollRows);
      p.cursorRow = 1;
      p.cursorColumn = 1;
      p.markRow = 1;
      p.markColumn = 1;
      return;
    case 28:  // right
      if (p.cursorColumn < kColumns) {
        ++p.cursorColumn;
      } else if (p.cursorRow < kScrollRows) {
        ++p.cursorRow;
        p.cursorColumn = 1;
      }
      return;
    case 29:  // left
      if (p.cursorColumn > 1) {
        p.cursorColumn = std::min(p.cursorColumn - 1, kColumns);
      } else if (p.cursorRow > 1 && p.cursorRow < kRows) {
        --p.cursorRow;
        p.cursorColumn = kColumns;
      }
      return;
    case 30:  // up
      if (p.cursorRow > 1 && p.cursorRow < kRows) --p.cursorRow;
      return;
    case 31:  // down
      if (p.cursorRow < kScrollRows) ++p.cursorRow;
      return;
    default:
      drawGlyph(code);
      return;
  }
}

void TextScreen::newline() {
  Page& p = page();
  p.cursorColumn = 1;
  if (p.cursorRow < kScrollRows) {
    ++p.cursorRow;
  } else {
    scrollUp();
    p.cursorRow = kScrollRows;
  }
}

void TextScreen::scrollUp() {
  Page& p = page();
  std::memmove(&p.cells[0], &p.cells[1], sizeof(p.cells[0]) * (kScrollRows - 1));
  ++p.generation;
  if (p.markRow > 1 && p.markRow <= kScrollRows) {
    --p.markRow;
  } else if (p.markRow == 1) {
    p.markColumn = 1;  // the mark's row is gone: all that is left is new
  }
  blankRows(kScrollRows, kScrollRows);
  changed(active_, 1, kScrollRows);
}

void TextScreen::blankRows(int first, int last) {
  Page& p = page();
  for (int row = first; row <= last; ++row) {
    std::fill(std::begin(p.cells[row - 1]), std::end(p.cells[row - 1]), Cell{32, attribute_});
  }
  ++p.generation;
  changed(active_, first, last);
}

}  // namespace celbox
