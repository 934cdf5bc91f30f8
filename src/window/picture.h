// Pictures of the screen as PNG files, pixel for pixel as the window paints it.
#pragma once

#include <functional>
#include <string>

#include "ports/display.h"
#include "window/vga_font.h"

namespace celbox {

struct PictureOptions {
  int rows = kRows;  // the first rows of the frame that the picture shows
  int scale = 1;     // each pixel as a square of scale x scale
  bool ice = false;  // attribute bit 7 a bright background instead of blink
  // For WriteCellsPicture, the drawing's own palette and font (none: the VGA's); WritePicture
  // takes the frame's.
  std::optional<std::array<uint32_t, 16>> palette;
  std::shared_ptr<const ScreenFont> font;
};
inline constexpr int kLargestPictureScale = 16;

// Writes the first `rows` rows of `frame` to `path` as a PNG of 16 colours, 640 x (16 x rows)
// pixels times the scale, blinking characters in their shown phase. The file appears whole or not
// at all: a file already there is replaced only by a complete picture. Returns false with the
// reason in `error`.
bool WritePicture(const VgaFont& font, const Frame& frame, const PictureOptions& options,
                  const std::string& path, std::string& error);
// The same for `columns` x `rows` cells of any number (a whole drawing), 8 x 16 pixels a cell
// times the scale; options.rows is not used.
bool WriteCellsPicture(const VgaFont& font, int columns, int rows,
                       const std::function<Cell(int row, int column)>& cellAt,
                       const PictureOptions& options, const std::string& path, std::string& error);

}  // namespace celbox
