#include "art/drawing.h"

#include <algorithm>

namespace celbox {

namespace {

int Clamped(int value, int most) {
  return std::clamp(value, 1, most);
}

}  // namespace

Drawing::Drawing(int columns, int rows, Cell fill)
    : columns_(Clamped(columns, kMostColumns)),
      rows_(Clamped(rows, kMostRows)),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), fill) {}

Drawing& Drawing::operator=(const Drawing& other) {
  if (this == &other) return *this;
  if (journal_ != nullptr) journal_->beforeReplace();
  cells_ = other.cells_;
  columns_ = other.columns_;
  rows_ = other.rows_;
  properties = other.properties;
  if (journal_ != nullptr) touched_.assign(static_cast<std::size_t>(rows_), 1);
  return *this;
}

Drawing& Drawing::operator=(Drawing&& other) noexcept {
  if (this == &other) return *this;
  if (journal_ != nullptr) journal_->beforeReplace();
  cells_ = std::move(other.cells_);
  columns_ = other.columns_;
  rows_ = other.rows_;
  properties = std::move(other.properties);
  // The rows of a drawing put in whole are all changed already: the journal has them.
  if (journal_ != nullptr) touched_.assign(static_cast<std::size_t>(rows_), 1);
  return *this;
}

void Drawing::set(int row, int column, Cell cell) {
  if (!contains(row, column)) return;
  Cell& stored = cells_[index(row, column)];
  if (stored == cell) return;
  touch(row);
  stored = cell;
}

std::span<Cell> Drawing::rowForWriting(int row) {
  touch(row);
  return {cells_.data() + index(row, 1), static_cast<std::size_t>(columns_)};
}

void Drawing::fill(Cell fill) {
  for (int row = 1; row <= rows_; ++row) touch(row);
  std::fill(cells_.begin(), cells_.end(), fill);
}

void Drawing::resize(int columns, int rows, Cell fill) {
  columns = Clamped(columns, kMostColumns);
  rows = Clamped(rows, kMostRows);
  if (columns == columns_ && rows == rows_) return;
  if (journal_ != nullptr) journal_->beforeReplace();
  if (columns == columns_) {
    // Rows added or taken at the end: the cells stay where they are, and a drawing grown a row
    // at a time costs no copy per row.
    cells_.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), fill);
    rows_ = rows;
    if (journal_ != nullptr) touched_.assign(static_cast<std::size_t>(rows_), 1);
    return;
  }
  std::vector<Cell> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), fill);
  const int keptColumns = std::min(columns, columns_), keptRows = std::min(rows, rows_);
  for (int row = 1; row <= keptRows; ++row) {
    const Cell* from = cells_.data() + index(row, 1);
    std::copy(from, from + keptColumns,
              cells.begin() + static_cast<std::ptrdiff_t>(row - 1) * columns);
  }
  cells_ = std::move(cells);
  columns_ = columns;
  rows_ = rows;
  if (journal_ != nullptr) touched_.assign(static_cast<std::size_t>(rows_), 1);
}

void Drawing::setJournal(RowJournal* journal) {
  journal_ = journal;
  resetJournal();
}

void Drawing::resetJournal() {
  if (journal_ == nullptr) {
    touched_.clear();
    touched_.shrink_to_fit();
  } else {
    touched_.assign(static_cast<std::size_t>(rows_), 0);
  }
}

}  // namespace celbox
