// SDL's keyboard and mouse events as the PC's: key-down events with PC scan codes by US key
// position, the character each key types with the locks off and the held Shift, Ctrl and Alt
// keys, each lock key pressed alone as a key of its own; mouse reports in the cells of the screen.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "ports/display.h"
#include "window/frame_painter.h"

namespace celbox {

// The PC key at an SDL scancode's position: its scan code and extended-key prefix; scan code 0
// for a key the PC keyboard lacks.
struct PcKey {
  uint8_t scan = 0;
  bool extended = false;
};
PcKey PcKeyOf(SDL_Scancode scancode);

// The held-key bits of the ShiftStateByte for SDL's modifier state (the two Shift keys apart).
uint8_t HeldKeysOf(uint16_t sdlModifiers);

class WindowInput {
 public:
  // Turns one SDL event into input events. `layout` places the screen in the window.
  void take(const SDL_Event& event, const Layout& layout, std::vector<InputEvent>& out);
  // Ends a batch of events: a key still waiting for the text it typed goes out without it.
  void flush(std::vector<InputEvent>& out);
  // Forgets what is in progress (the window was handed to another user of the keyboard).
  void reset() { *this = WindowInput{}; }

 private:
  void keyDown(const SDL_KeyboardEvent& event, std::vector<InputEvent>& out);
  void text(const char* utf8, std::vector<InputEvent>& out);
  void mouse(MouseEvent::Kind kind, int button, int x, int y, const Layout& layout,
             std::vector<InputEvent>& out);

  // A key that may type a character waits for SDL's text event, which follows it.
  std::optional<KeyEvent> pending_;
  SDL_Keycode pendingSymbol_ = 0;
  bool pendingAltGr_ = false;  // only the right Alt key is held: it may be AltGr
  bool pendingTyped_ = false;  // its character is known: the text only belongs to it
  CellPosition pointer_{-1, -1};
  int held_ = -1;  // the button held, by MouseEvent numbers
};

}  // namespace celbox
