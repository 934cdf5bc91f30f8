// The drawing as data: a grid of cells of its own size, with what a file may tell about it beside
// its cells. The screen shows a part of it; files, the undo history and the rescue file read it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "art/art_image.h"
#include "base/sauce.h"
#include "ports/display.h"

namespace celbox {

// What a drawing file holds beside the cells (a format's own record of the picture), kept from a
// retrieve to the next save so that a save loses nothing the file had.
struct DrawingProperties {
  // Bit 7 of an attribute is a bright background (iCE colours), not blink.
  bool ice = false;
  // The SAUCE record of the art file the drawing came from: its credits, comments and flags.
  std::optional<SauceRecord> sauce;
  // The file's own palette and font, which a VGA loads: the window and the pictures draw with
  // them, and a save in a format that holds them writes them back.
  std::optional<ArtPalette> palette = std::nullopt;
  std::optional<ArtFont> font = std::nullopt;
  friend bool operator==(const DrawingProperties&, const DrawingProperties&) = default;
};

// Told before a row of a drawing changes, once for each row until it is reset (the undo
// history keeps the rows a step changes, and nothing else).
class RowJournal {
 public:
  virtual ~RowJournal() = default;
  virtual void beforeChange(int row) = 0;
  // Before the size changes or the drawing is replaced whole: every row may change.
  virtual void beforeReplace() = 0;
};

// Rows and columns count from 1, as on the screen.
class Drawing {
 public:
  // The size of a new drawing: the screen's rows above the bottom bar.
  static constexpr int kNewColumns = kColumns;
  static constexpr int kNewRows = 21;
  // The largest drawing; a file that needs more is refused, not cut.
  static constexpr int kMostColumns = 3000;
  static constexpr int kMostRows = 20000;

  // A new drawing: blanks, grey on black (what an unwritten screen cell is).
  Drawing() : Drawing(kNewColumns, kNewRows) {}
  Drawing(int columns, int rows, Cell fill = Cell{});
  // A copy is the picture alone: a journal listens to one drawing only. An assignment to a
  // drawing with a journal tells it first.
  Drawing(const Drawing& other)
      : columns_(other.columns_),
        rows_(other.rows_),
        cells_(other.cells_),
        properties(other.properties) {}
  Drawing(Drawing&& other) noexcept
      : columns_(other.columns_),
        rows_(other.rows_),
        cells_(std::move(other.cells_)),
        properties(std::move(other.properties)) {}
  Drawing& operator=(const Drawing& other);
  Drawing& operator=(Drawing&& other) noexcept;

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool contains(int row, int column) const {
    return row >= 1 && row <= rows_ && column >= 1 && column <= columns_;
  }

  // Reading: `row` and `column` within the drawing.
  const Cell& at(int row, int column) const { return cells_[index(row, column)]; }
  std::span<const Cell> row(int row) const {
    return {cells_.data() + index(row, 1), static_cast<std::size_t>(columns_)};
  }

  // Writing: a cell or a whole row, told to the journal first. A cell outside is not written.
  void set(int row, int column, Cell cell);
  std::span<Cell> rowForWriting(int row);
  // Gives back the room a drawing grown row by row kept for more.
  void shrinkToFit() { cells_.shrink_to_fit(); }
  // Every cell `fill`, the size kept.
  void fill(Cell fill);
  // A new size: the cells that stay keep their place, new ones are `fill`. Sizes are clamped to
  // 1..kMostColumns and 1..kMostRows.
  void resize(int columns, int rows, Cell fill = Cell{});

  // The cells alone are compared: a drawing is the same picture whatever its record says.
  bool sameCells(const Drawing& other) const {
    return columns_ == other.columns_ && rows_ == other.rows_ && cells_ == other.cells_;
  }
  friend bool operator==(const Drawing& a, const Drawing& b) {
    return a.sameCells(b) && a.properties == b.properties;
  }

  // The journal is told before the first change of each row after resetJournal (null: none).
  void setJournal(RowJournal* journal);
  void resetJournal();
  // Bytes held for the cells and rows.
  std::size_t bytesHeld() const { return cells_.capacity() * sizeof(Cell) + touched_.capacity(); }

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column - 1);
  }
  void touch(int row) {
    if (journal_ != nullptr && !touched_[static_cast<std::size_t>(row - 1)]) {
      touched_[static_cast<std::size_t>(row - 1)] = 1;
      journal_->beforeChange(row);
    }
  }

  int columns_;
  int rows_;
  std::vector<Cell> cells_;
  RowJournal* journal_ = nullptr;
  std::vector<uint8_t> touched_;  // a byte a row while a journal listens

 public:
  DrawingProperties properties;
};

}  // namespace celbox
