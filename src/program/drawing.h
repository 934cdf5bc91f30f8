// The drawing: rows 1 to 21 of the drawing page, as files, the undo history and the rescue file
// see it, and what a file may tell about it beside its cells.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "base/sauce.h"
#include "ports/display.h"

namespace celbox {

struct Program;

// The drawing is rows 1 to kDrawingRows of the drawing page; the bottom bar lies below.
inline constexpr int kDrawingRows = 21;

// The drawing's cells, characters and colours: [row - 1][column - 1].
using DrawingGrid = std::array<std::array<Cell, kColumns>, kDrawingRows>;

// What a drawing file holds beside the cells (a format's own record of the picture), kept from a
// retrieve to the next save so that a save loses nothing the file had.
struct DrawingProperties {
  // Bit 7 of an attribute is a bright background (iCE colours), not blink.
  bool ice = false;
  // The SAUCE record of the art file the drawing came from: its credits, comments and flags.
  std::optional<SauceRecord> sauce;
  friend bool operator==(const DrawingProperties&, const DrawingProperties&) = default;
};

struct Drawing {
  DrawingGrid cells{};
  DrawingProperties properties;
  friend bool operator==(const Drawing&, const Drawing&) = default;
};

// The drawing as the drawing page holds it now, read back as the screen reads a cell: a cell of
// code 0 reads as a blank, in its own colours.
DrawingGrid ReadDrawing(const Program& p);

// A cell the program shows over the drawing for a while (a failure's notice, the first corner's
// marker), with the drawing's own cell under it.
struct DrawingCover {
  int row = 0, column = 0;
  Cell drawing, shown;
};

// The drawing as the rescue file keeps it: ReadDrawing, with the drawing's own cell wherever a
// cover still shows.
DrawingGrid DrawingToKeep(const Program& p);

// Marks cells of the drawing page about to be written over for a while: made before they are
// written, shown() once they are, and taken off again when it goes. An exception on its way out
// leaves the marks for the rescue file; the error recovery drops them when drawing resumes.
class CoverOnDrawing {
 public:
  CoverOnDrawing(Program& p, int row, int column, int length);
  ~CoverOnDrawing();
  CoverOnDrawing(const CoverOnDrawing&) = delete;
  CoverOnDrawing& operator=(const CoverOnDrawing&) = delete;
  void shown();

 private:
  Program& p_;
  std::size_t first_;
  int exceptions_;
};

}  // namespace celbox
