// Cells the program shows over the drawing for a while (a failure's notice, the first corner's
// marker), which the rescue file leaves out.
#pragma once

#include "art/drawing.h"
#include "ports/display.h"

namespace celbox {

struct Program;

// A drawing cell covered (drawing row and column), with the drawing's own cell under it and the
// page cell shown over it (page row and column).
struct DrawingCover {
  int row = 0, column = 0;
  int pageRow = 0, pageColumn = 0;
  Cell drawing, shown;
};

// The drawing as the rescue file keeps it: the drawing's own cell wherever a cover still shows.
Drawing DrawingToKeep(const Program& p);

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
