// The frame of a tool or dialog that a hot key starts: toolRunning is true from its start, and a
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
    Mode,             // toolRunning := true
    ModeHidePointer,  // toolRunning := true, HidePointer
  };
  enum class End {
    BarModePointer,     // DrawBottomBar, LeftDown := 0, toolRunning := false, ShowPointer
    ModeBar,            // LeftDown := 0, toolRunning := false, DrawBottomBar
    ModeColourPointer,  // toolRunning := false, LeftDown := 0, CurrentColor in force, ShowPointer
    Mode,               // toolRunning := false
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
