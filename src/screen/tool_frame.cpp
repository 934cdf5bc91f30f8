#include "screen/tool_frame.h"

#include "screen/bottom_bar.h"

namespace celbox {

ToolFrame::ToolFrame(Program& p, Start start, End end, bool* request)
    : p_(p), end_(end), request_(request) {
  p_.toolRunning = true;
  if (request_ != nullptr) *request_ = true;
  if (start == Start::ModeHidePointer) p_.mouse.HidePointer();
}

ToolFrame::~ToolFrame() noexcept(false) {
  if (std::uncaught_exceptions() > unwinding_) return;
  switch (end_) {
    case End::BarModePointer:
      DrawBottomBar(p_);
      p_.leftDown = false;
      endMode();
      p_.mouse.ShowPointer();
      break;
    case End::ModeBar:
      p_.leftDown = false;
      endMode();
      DrawBottomBar(p_);
      break;
    case End::ModeColourPointer:
      endMode();
      p_.leftDown = false;
      p_.console.SetColor(p_.currentColor);
      p_.mouse.ShowPointer();
      break;
    case End::Mode:
      endMode();
      break;
  }
}

void ToolFrame::endMode() {
  p_.toolRunning = false;
  if (request_ != nullptr) *request_ = false;
}

}  // namespace celbox
