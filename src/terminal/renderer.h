// The frame renderer: the bytes that bring the terminal from the frame last sent to the frame now
// due, as few as make the same visible change. Only cells that look different are sent (a blank
// shows its background alone), runs of blanks are erased rather than written, the cursor takes
// the shortest move, colours are sent only where they show and only the parts that change, and a
// frame of more than a few cells is one synchronized update.
#pragma once

#include <array>
#include <string>

#include "ports/display.h"

namespace celbox {

class Renderer {
 public:
  // trueColor: the VGA colour values as 24-bit colour; otherwise the 16 ANSI colours.
  // backgroundErase: the terminal erases in the current background colour (terminfo's bce), so
  // that a clear or an erase paints blanks of that colour.
  explicit Renderer(bool trueColor, bool backgroundErase = true)
      : trueColor_(trueColor), backgroundErase_(backgroundErase) {}

  // Appends to `out` what shows `frame` on a terminal of `rows` rows (24 shows rows 1..24);
  // `wholeTerminal`: the terminal is no wider than the frame and no taller than `rows`, so that
  // an erase to the end of a row or of the screen touches nothing outside the picture. Appends
  // nothing when the terminal already shows it.
  void render(const Frame& frame, int rows, std::string& out, bool wholeTerminal = true);

  // The terminal is not in UTF-8: glyphs go as Latin-1, the line-drawing set and ASCII. The
  // next render repaints every cell.
  void drawNarrow(bool on) {
    narrow_ = on;
    invalidate();
  }

  // What the terminal shows is unknown (start, a resize, the shell ran): the next render clears
  // it and repaints every cell.
  void invalidate() {
    valid_ = false;
    cursorVisible_ = -1;
    cursorShapeSent_ = false;
  }

 private:
  struct Pen {
    int foreground = -1;  // -1: unknown
    int background = -1;
    int blink = -1;
  };

  bool clear(const Frame& frame, int rows, bool wholeTerminal, std::string& out);
  void scrollRegion(const Frame& frame, std::string& out);
  void renderRow(int row, const Frame& frame, bool every, bool wholeTerminal, std::string& out);
  void paintCell(int row, int column, Cell cell, std::string& out);
  void moveTo(int row, int column, std::string& out);
  void setAttribute(Cell cell, std::string& out);
  void appendColour(int pcColour, bool background, std::string& out) const;
  void placeCursor(const Frame& frame, int rows, std::string& out);

  void appendGlyph(Cell cell, std::string& out);

  bool trueColor_;
  bool backgroundErase_;
  bool narrow_ = false;
  bool lineDrawing_ = false;  // the line-drawing set is in force on the terminal
  bool ice_ = false;          // the frame being rendered shows bit 7 as a bright background
  void takePalette(const std::optional<std::array<uint32_t, 16>>& palette);
  // The frame's own palette, and the terminal colour each of its sixteen shows as.
  std::optional<std::array<uint32_t, 16>> palette_;
  std::array<int, 16> shownColour_ = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  bool valid_ = false;
  Frame shown_{};
  int shownRows_ = 0;
  // Rows that a scroll brought in, unknown until painted whole.
  std::array<bool, kRows> unknownRow_{};
  Pen pen_;
  int cursorRow_ = 0;       // where the terminal's cursor stands; 0: unknown
  int cursorColumn_ = 0;    // 0: unknown (after a write to the last column)
  int cursorVisible_ = -1;  // -1: unknown
  bool cursorShapeSent_ = false;
};

}  // namespace celbox
