#include "console/frame_pacer.h"

#include <algorithm>

#include "console/keyboard_side.h"
#include "console/mouse_driver.h"

namespace celbox {

namespace {

constexpr int kBusyFrameMs = 16;  // while busy, at most one frame per this many ms
constexpr int kUntilInput = -1;   // a wait without a time limit

}  // namespace

void FramePacer::idleIfUnchanged(InputRead read, bool serviceDue) {
  LastRead& last = lastReads_[static_cast<std::size_t>(read)];
  VisibleState view = currentVisibleState();
  // The visibility level counts even while the pointer stays hidden: a loop that shows the
  // pointer once per pass must get to run the passes that bring it back into view.
  const int level = mouse_ != nullptr ? mouse_->level() : 0;
  bool unchanged = last.done && keyboard_.inputCount() == last.inputCount && view == last.view &&
                   level == last.pointerLevel;
  // Marked before waiting, so that what arrives during the wait counts as news for the next read.
  last = {true, keyboard_.inputCount(), view, level};
  if (!unchanged) {
    presentIfDue();
    return;
  }
  present();
  keyboard_.takeInput(serviceDue ? 0 : kUntilInput);
}

// Busy frames are sent only from the reads of input, where a polling loop's picture is complete
// (a frame caught between HidePointer and ShowPointer would make the pointer flicker).
void FramePacer::presentIfDue() {
  if (presentedOnce_ && currentVisibleState() == presented_) return;
  // Counted from the first read that found something new, not from the last frame: the pass
  // that follows a mouse report then completes (pointer moved and cell painted) and goes out as
  // one frame when the program next waits.
  int64_t now = display_.monotonicMs();
  if (changedSinceMs_ < 0) {
    changedSinceMs_ = now;
  } else if (now - changedSinceMs_ >= kBusyFrameMs) {
    present();
  }
}

void FramePacer::present() {
  VisibleState view = currentVisibleState();
  if (presentedOnce_ && view == presented_) return;
  display_.present(composeFrame());
  ++framesSent_;
  presented_ = view;
  presentedOnce_ = true;
  changedSinceMs_ = -1;
}

FramePacer::VisibleState FramePacer::currentVisibleState() const {
  VisibleState view;
  view.ice = ice_;
  view.looks = looks_;
  view.page = screen_.visiblePage();
  view.generation = screen_.visibleGeneration();
  view.cursorShown = screen_.cursorShown();
  if (view.cursorShown) {
    view.cursorRow = screen_.visibleCursorRow();
    view.cursorColumn = screen_.visibleCursorColumn();
    view.cursorStart = screen_.cursorStart();
    view.cursorStop = screen_.cursorStop();
  }
  if (mouse_ != nullptr && mouse_->pointerShown()) {
    view.pointerShown = true;
    view.pointerX = mouse_->x();
    view.pointerY = mouse_->y();
  }
  return view;
}

Frame FramePacer::composeFrame() const {
  const TextScreen::Cells& shown = screen_.visibleCells();
  Frame frame;
  for (int row = 0; row < kRows; ++row) {
    std::copy(std::begin(shown[row]), std::end(shown[row]), frame.cells[row].begin());
  }
  if (mouse_ != nullptr && mouse_->pointerShown()) {
    Cell& under = frame.cells[mouse_->y() / 8][mouse_->x() / 8];
    // Colours inverted, intensity and blink cleared, the character kept.
    under.attr = static_cast<uint8_t>((under.attr ^ 0x77) & 0x77);
  }
  frame.cursorRow = screen_.visibleCursorRow();
  frame.cursorColumn = std::min(screen_.visibleCursorColumn(), kColumns);
  frame.cursorShown = screen_.cursorShown();
  frame.cursorStart = screen_.cursorStart();
  frame.cursorStop = screen_.cursorStop();
  frame.ice = ice_;
  frame.palette = palette_;
  frame.font = font_;
  return frame;
}

}  // namespace celbox
