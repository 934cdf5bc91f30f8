// The frame of a tool or dialog that a hot key starts: ModeActive is -1 from its start, and a
// return from the tool ends the mode with the steps its handler takes, in their order. A failure
// or an end from outside that abandons the tool runs none of them: the recovery or the way out
// takes over from there.
#pragma once

#include <exception>

#include "program/program.h"

namespace celbox {

class ToolFrame {
 public:
  enum class Start {
    Mode,             // ModeActive := -1
    ModeHidePointer,  // ModeActive := -1, HidePointer
  };
  enum class End {
    BarModePointer,     // DrawBottomBar, LeftDown := 0, ModeActive := 0, ShowPointer
    ModeBar,            // LeftDown := 0, ModeActive := 0, DrawBottomBar
    ModeColourPointer,  // ModeActive := 0, LeftDown := 0, CurrentColor in force, ShowPointer
    Mode,               // ModeActive := 0
  };

  // `request` (MoveRequested, for one) is -1 with the mode and 0 again as it ends.
  ToolFrame(Program& p, Start start, End end, int* request = nullptr);
  ToolFrame(Program& p, End end) : ToolFrame(p, Start::Mode, end) {}
  // The ending's steps are console operations, which may fail like any other step.
  ~ToolFrame() noexcept(false);
  ToolFrame(const ToolFrame&) = delete;
  ToolFrame& operator=(const ToolFrame&) = delete;

 private:
  void endMode();

  Program& p_;
  End end_;
  int* request_;
  int unwinding_ = std::uncaught_exceptions();  // exceptions in flight when the tool started
};

}  // namespace celbox
