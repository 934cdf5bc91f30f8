// The PC colour text screen: eight pages of 25 x 80 cells, a cursor per page, the current
// colours, and the rules by which text is written, scrolled and read back. Writes and reads are
// array stores and loads; nothing here reaches the terminal.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ports/display.h"

namespace celbox {

class TextScreen {
 public:
  static constexpr int kPages = 8;

  // `bell` rings for code 7 written as text.
  explicit TextScreen(std::function<void()> bell) : bell_(std::move(bell)) {}

  // Pages, cursor and colours. Out-of-range arguments throw Failure(5), changing nothing.
  void SelectPages(int active, int visible);
  void SetCursor(int row, int column);
  void SetCursorColumn(int column);
  void SetCursorRow(int row);
  void HideCursor() { cursorShown_ = false; }
  void ShowCursor(int startLine, int stopLine);
  void SetColor(int foreground);
  void SetColors(int foreground, int background);
  void ClearScreen();

  // Writing. Byte strings of code page 437 codes.
  void WriteText(std::string_view text) { writeBytes(text); }
  void WriteLine(std::string_view text);
  void WriteNumberLine(int number);
  void WriteFormatted(std::string_view tmpl, std::initializer_list<int> values);
  void TabTo(int column);

  // Reading back.
  int ReadChar(int row, int column) const;
  int ReadAttribute(int row, int column) const;
  int CursorColumn() const;
  int CursorRow() const;

  // Told after cells of rows `firstRow` to `lastRow` of `page` may have changed: the drawing
  // page's rows are written through to the drawing they show.
  using RowsChanged = std::function<void(int page, int firstRow, int lastRow)>;
  void setRowsChanged(RowsChanged hook) { rowsChanged_ = std::move(hook); }

  const Cell& cellAt(int page, int row, int column) const {
    return pages_[page].cells[row - 1][column - 1];
  }
  void storeCell(int page, int row, int column, Cell cell);
  // The text written on `page` from where its cursor stood at the last call (or the page was
  // last cleared) to where it stands now, split at its line ends: the last piece is the cursor's
  // row up to the cursor. What scrolled off the top meanwhile is gone. A page written only at its
  // cursor, as the shell page is, grows by exactly this text.
  std::vector<std::string> takeWritten(int page);
  int activePage() const { return active_; }
  int visiblePage() const { return visible_; }
  bool pagesSelected() const { return pagesSelected_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  uint8_t attribute() const { return attribute_; }
  int cursorRowRaw() const { return pages_[active_].cursorRow; }
  int cursorColumnRaw() const { return pages_[active_].cursorColumn; }  // may be 81
  bool cursorShown() const { return cursorShown_; }
  int cursorStart() const { return cursorStart_; }
  int cursorStop() const { return cursorStop_; }

  // The visible page's cells, its cursor, and a count that grows with every change of one of its
  // cells, so that an unchanged picture is told without comparing cells.
  using Cells = Cell[kRows][kColumns];
  const Cells& visibleCells() const { return pages_[visible_].cells; }
  int visibleCursorRow() const { return pages_[visible_].cursorRow; }
  int visibleCursorColumn() const { return pages_[visible_].cursorColumn; }
  uint64_t visibleGeneration() const { return pages_[visible_].generation; }

 private:
  struct Page {
    Cells cells;
    int cursorRow = 1;
    int cursorColumn = 1;     // 1..81
    uint64_t generation = 0;  // grows with every change of a cell's value
    int markRow = 1;          // where takeWritten left the cursor, moved up as the page scrolls
    int markColumn = 1;
  };

  Page& page() { return pages_[active_]; }
  const Page& page() const { return pages_[active_]; }
  void put(int row, int column, Cell cell);
  void drawChar(uint8_t code);   // one code by the write rules, without the fit rule
  void drawGlyph(uint8_t code);  // stores the code at the cursor and advances
  void newline();
  void scrollUp();
  void blankRows(int first, int last);
  void writeBytes(std::string_view text);  // the fit rule, then drawChar for each byte
  void writeField(int value, int places);

  void changed(int page, int firstRow, int lastRow) {
    if (rowsChanged_) rowsChanged_(page, firstRow, lastRow);
  }

  std::function<void()> bell_;
  RowsChanged rowsChanged_;
  Page pages_[kPages];
  int active_ = 0;
  int visible_ = 0;
  bool pagesSelected_ = false;
  int foreground_ = 7;
  int background_ = 0;
  uint8_t attribute_ = 7;
  bool cursorShown_ = true;
  int cursorStart_ = 6;
  int cursorStop_ = 7;
};

}  // namespace celbox
