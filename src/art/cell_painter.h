// The cursor of a stream of text and commands (the BBS formats) painting a picture of a fixed
// width that grows downwards as the stream goes on.
#pragma once

#include <cstdint>

#include "art/art_image.h"

namespace celbox {

class CellPainter {
 public:
  explicit CellPainter(int width, uint8_t attribute = 7);

  // The character at the cursor, which moves on; a full row wraps to the next.
  void put(uint8_t ch);
  void carriageReturn() { column_ = 0; }
  void lineFeed() {
    ++row_;
    column_ = 0;
  }
  void tab() { column_ = std::min(width_ - 1, (column_ / 8 + 1) * 8); }
  // A byte of the stream's text: CR, LF and tab move the cursor, any other is put.
  void text(uint8_t byte);
  // 0-based, kept inside the picture's width and its largest height.
  void moveTo(int64_t row, int64_t column);
  int row() const { return row_; }
  int column() const { return column_; }
  // Blanks in `attribute` from the cursor to the end of its row.
  void clearToRowEnd();
  // `rows` x `columns` cells from the cursor on filled with `cell` (as far as the width goes);
  // the cursor stays.
  void fillArea(int rows, int columns, Cell cell);
  // The picture made empty, the cursor home.
  void clear();

  uint8_t attribute = 7;
  // A stream that went on below the largest height: the cells there were not painted.
  bool tooTall() const { return tooTall_; }
  ArtImage take() { return std::move(image_); }

 private:
  ArtImage image_;
  int width_;
  int row_ = 0;
  int column_ = 0;
  bool tooTall_ = false;
};

}  // namespace celbox
