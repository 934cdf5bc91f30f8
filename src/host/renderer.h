// The frame renderer: the bytes that bring the terminal from the frame last sent to the frame now
// due. Only changed cells are sent, the cursor is moved only where the next change is not under
// it, colours are sent only when they change, and each frame is one synchronized update.
#pragma once

#include <string>

#include "ports/display.h"

namespace celbox {

class Renderer {
 public:
  // trueColor: the VGA colour values as 24-bit colour; otherwise the 16 ANSI colours.
  explicit Renderer(bool trueColor) : trueColor_(trueColor) {}

  // Appends to `out` what shows `frame` on a terminal of `rows` rows (24 shows rows 1..24).
  // Appends nothing when the terminal already shows it.
  void render(const Frame& frame, int rows, std::string& out);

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

  void paintCell(int row, int column, Cell cell, std::string& out);
  void moveTo(int row, int column, std::string& out);
  void setAttribute(uint8_t attribute, std::string& out);
  void appendColour(int pcColour, bool background, std::string& out) const;
  void placeCursor(const Frame& frame, int rows, std::string& out);

  bool trueColor_;
  bool valid_ = false;
  Frame shown_{};
  int shownRows_ = 0;
  Pen pen_;
  int cursorRow_ = 0;  // where the terminal's cursor stands; 0: unknown
  int cursorColumn_ = 0;
  int cursorVisible_ = -1;  // -1: unknown
  bool cursorShapeSent_ = false;
};

}  // namespace celbox
