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
    BarModePointer,     // DrawBottomBar, leftDown := false, toolRunning := false, ShowPointer
    ModeBar,            // leftDown := false, toolRunning := false, DrawBottomBar
    ModeColourPointer,  // toolRunning := false, leftDown := false, currentColor in force,
                        // ShowPointer
    Mode,               // toolRunning := false
  };

  // `request` (moveRequested, for one) is set with the mode and cleared as it ends.
  ToolFrame(Program& p, Start start, End end, bool* request = nullptr);
  ToolFrame(Program& p, End end) : ToolFrame(p, Start::Mode, end) {}
  // The ending's steps are console operations, which may fail like any other step.
  ~ToolFrame() noexcept(false);
  ToolFrame(const ToolFrame&) = delete;
  ToolFrame& operator=(const ToolFrame&) = delete;

 private:
  void endMode();

  Program& p_;
  End end_;
  bool* request_;
  int unwinding_ = std::uncaught_exceptions();  // exceptions in flight when the tool started
};

}  // namespace celbox
