// The window's keys and mouse as the PC's: key-down events with PC scan codes by key position,
// the character each key types with the locks off and the held Shift, Ctrl and Alt keys, each
// lock key pressed alone as a key of its own; mouse reports in the cells of the screen.
#pragma once

#include <vector>

#include "ports/display.h"
#include "window/frame_painter.h"
#include "window/keyboard.h"

namespace celbox {

// The mouse buttons as the window reports them (X's numbers); 4 to 7 are the wheel's.
namespace xbutton {
inline constexpr int kLeft = 1, kMiddle = 2, kRight = 3;
// The held buttons of an event's state.
inline constexpr uint16_t kLeftMask = 0x100, kMiddleMask = 0x200, kRightMask = 0x400;
}  // namespace xbutton

class WindowInput {
 public:
  // A key press, typed with the window's locks off.
  void key(const KeyStroke& stroke, std::vector<InputEvent>& out);
  // A pointer move with the buttons held (an X state), at a point of the window.
  void motion(uint16_t buttons, int x, int y, const Layout& layout, std::vector<InputEvent>& out);
  // A button pressed or released (X's number, 4 to 7 the wheel's) at a point of the window,
  // with the X state of the modifiers held.
  void button(bool pressed, int button, uint16_t state, int x, int y, const Layout& layout,
              std::vector<InputEvent>& out);
  // Forgets what is in progress (the window was handed to another user of the keyboard).
  void reset() { *this = WindowInput{}; }

 private:
  void mouse(MouseEvent::Kind kind, int button, int x, int y, const Layout& layout,
             std::vector<InputEvent>& out);

  CellPosition pointer_{-1, -1};
  int held_ = -1;  // the button held, by MouseEvent numbers
  int half_ = -1;  // the half of its cell the pointer is in: 0 upper, 1 lower
};

}  // namespace celbox
