// A program on a scripted host, set up by the start-up's own steps as the drawing loop first
// finds it, in a colour of the tool's own, for driving one tool directly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "program/program.h"
#include "control/startup.h"
#include "screen/bottom_bar.h"
#include "support/page_text.h"
#include "support/scripted_host.h"

namespace celbox::testing {

struct ToolRig {
  explicit ToolRig(int color = 13) {
    SetUpDrawing(p);
    p.currentColor = color;  // as a pick on the help page's colour bar leaves it
    p.console.SetColor(color);
    p.mouse.ShowPointer();  // as every pass of the drawing loop does
  }

  // Writes text at a cell in the given colours, then puts the tool's colours back.
  void put(int row, int column, std::string_view text, int foreground, int background = 0) {
    p.console.SetColors(foreground, background);
    p.console.SetCursor(row, column);
    p.console.WriteText(text);
    p.console.SetColors(p.currentColor, 0);
  }

  // Moves there first, so that the pass that counts the press has read this cell.
  ToolRig& click(int column, int row) {
    host.move(column, row).after(0.05).click(column, row).after(0.05);
    return *this;
  }

  ToolRig& esc() {
    host.esc().after(0.05);
    return *this;
  }

  // Runs a tool as its hot key would; false when the script ran out before it returned.
  bool run(const std::function<void()>& tool) {
    // A run ends as soon as the script is used up and the program waits, which may be before the
    // tool has acted on the last event; a Scroll Lock press (taken, and doing nothing) comes later.
    host.after(1.0).key(KeyEvent{scan::kScrollLock, false, 0, 0});
    try {
      tool();
      return true;
    } catch (const ScriptEnded&) {
      return false;
    }
  }

  const Cell& cell(int row, int column, int page = kDrawingPage) const {
    return At(p, row, column, page);
  }
  std::string text(int row, int from, int to, int page = kDrawingPage) const {
    return TextAt(p, row, from, to, page);
  }

  ScriptedHost host;
  Program p{host.ports()};
};

}  // namespace celbox::testing
