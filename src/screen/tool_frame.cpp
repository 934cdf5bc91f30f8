#include "screen/tool_frame.h"

#include "screen/bottom_bar.h"

namespace celbox {

ToolFrame::ToolFrame(Program& p, Start start, End end, int* request)
    : p_(p), end_(end), request_(request) {
  p_.toolRunning = true;
  if (request_ != nullptr) *request_ = -1;
  if (start == Start::ModeHidePointer) p_.mouse.HidePointer();
}

ToolFrame::~ToolFrame() noexcept(false) {
  if (std::uncaught_exceptions() > unwinding_) return;
  switch (end_) {
    case End::BarModePointer:
      DrawBottomBar(p_);
      p_.LeftDown = 0;
      endMode();
      p_.mouse.ShowPointer();
      break;
    case End::ModeBar:
      p_.LeftDown = 0;
      endMode();
      DrawBottomBar(p_);
      break;
    case End::ModeColourPointer:
      endMode();
      p_.LeftDown = 0;
      p_.console.SetColor(p_.CurrentColor);
      p_.mouse.ShowPointer();
      break;
    case End::Mode:
      endMode();
      break;
  }
}

void ToolFrame::endMode() {
  p_.toolRunning = false;
  if (request_ != nullptr) *request_ = 0;
}

}  // namespace celbox
