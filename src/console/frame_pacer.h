// When the display is updated: a frame is presented before the program waits, and at most
// every 16 ms from the reads of input while it is busy; a read that finds nothing changed since
// the previous read of its kind presents and waits for input. The frame is the visible page with
// the mouse pointer drawn into it.
#pragma once

#include <array>
#include <cstdint>

#include "console/text_screen.h"
#include "ports/display.h"

namespace celbox {

class KeyboardSide;
class MouseDriver;

class FramePacer {
 public:
  // The operations that read input.
  enum class InputRead { Key, Pointer, Buttons, PressCounts };

  FramePacer(Display& display, const TextScreen& screen, KeyboardSide& keyboard)
      : display_(display), screen_(screen), keyboard_(keyboard) {}
  void attachMouse(const MouseDriver* mouse) { mouse_ = mouse; }

  // Called by the operations that read input: when neither input nor the visible screen has
  // changed since the previous read of the same kind, presents the frame and waits for input
  // (nothing else changes what a polling loop sees), so that the loop sleeps instead of burning a
  // processor, while a read made once after a loop (the buttons after a click was counted)
  // answers at once. With `serviceDue` (a hot-key handler waits to run) it does not wait.
  void idleIfUnchanged(InputRead read, bool serviceDue);
  // Sends the current frame to the host if it changed since the last one sent.
  void present();
  // Presents when the picture has stayed changed, unpresented, for at least 16 ms of busy reads.
  void presentIfDue();
  // How many frames have gone to the host.
  uint64_t framesSent() const { return framesSent_; }
  Frame composeFrame() const;
  // Bit 7 of every attribute shown is a bright background (iCE colours) instead of blink.
  void setIceColours(bool ice) { ice_ = ice; }
  bool iceColours() const { return ice_; }
  // The palette and font the screen shows with (none: the VGA's).
  void setLooks(std::optional<std::array<uint32_t, 16>> palette,
                std::shared_ptr<const ScreenFont> font) {
    palette_ = palette;
    font_ = std::move(font);
    ++looks_;
  }

 private:
  // Everything that decides what the user sees, compared cheaply instead of composing frames.
  struct VisibleState {
    int page = 0;
    uint64_t generation = 0;
    bool cursorShown = false;
    int cursorRow = 0, cursorColumn = 0, cursorStart = 0, cursorStop = 0;
    bool pointerShown = false;
    int pointerX = 0, pointerY = 0;
    bool ice = false;
    uint64_t looks = 0;  // the palette and font given so far
    friend bool operator==(const VisibleState&, const VisibleState&) = default;
  };
  VisibleState currentVisibleState() const;

  Display& display_;
  const TextScreen& screen_;
  KeyboardSide& keyboard_;
  const MouseDriver* mouse_ = nullptr;
  bool ice_ = false;
  std::optional<std::array<uint32_t, 16>> palette_;
  std::shared_ptr<const ScreenFont> font_;
  uint64_t looks_ = 0;

  bool presentedOnce_ = false;
  uint64_t framesSent_ = 0;
  VisibleState presented_;
  struct LastRead {
    bool done = false;
    uint64_t inputCount = 0;
    VisibleState view;
    int pointerLevel = 0;
  };
  std::array<LastRead, 4> lastReads_{};  // by InputRead
  int64_t changedSinceMs_ = -1;  // when a read first found the picture changed since the last frame
};

}  // namespace celbox
