#include "control/startup.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <tuple>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/text.h"
#include "console/console.h"
#include "control/error_recovery.h"
#include "control/exit.h"
#include "control/key_table.h"
#include "control/undo_keys.h"
#include "files/dos_shell.h"
#include "files/file_menu.h"
#include "files/rescue.h"
#include "files/retrieve.h"
#include "screen/bottom_bar.h"
#include "screen/page_scroll.h"
#include "screen/help.h"
#include "screen/layout.h"
#include "screen/status_line.h"
#include "tools/box.h"
#include "tools/colour_picker.h"
#include "tools/copy_block.h"
#include "tools/half_block_mode.h"
#include "tools/text_mode.h"

namespace celbox {

namespace {

constexpr int kLastDrawingRow = kDrawingRows;

// The shell hands the command line over in UTF-8: its characters become code page 437 codes, as
// typed ones do. Leading blanks go, a..z become A..Z; trailing blanks stay part of the name.
std::string CommandLineNameOf(const std::string& given) {
  std::string text;
  if (!Utf8ToCp437(given, text)) text = given;
  std::string name = text.substr(std::min(text.find_first_not_of(' '), text.size()));
  for (char& c : name) c = AsciiUpper(c);
  return name;
}

bool OnPalette(int row, int column) {
  return (row == layout::kPaletteTopRow && column < 64) ||
         (row == layout::kPaletteBottomRow && column <= 64);
}

}  // namespace

namespace {

// Runs one step of the program and returns the failure that ended it, if any. Whatever else the
// step throws inside the program (no memory, a length beyond a container's limit) is an
// unrecoverable failure too; the program's end and an end from outside go on up.
std::optional<Failure> FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& failure) {
    return failure;
  } catch (const std::bad_alloc&) {
    return Failure(failures::kOutOfMemory);
  } catch (const std::exception&) {
    return Failure(failures::kIllegalFunctionCall);
  }
  return std::nullopt;
}

}  // namespace

int RunProgram(Program& p, const std::string& commandLine) {
  p.commandLine = commandLine;
  try {
    // Every failure, also one inside the recovery, comes back here to the one recovery.
    std::optional<Failure> failure = FailureOf([&] { StartUp(p); });
    while (failure) failure = FailureOf([&, first = *failure] { ErrorRecovery(p, first); });
  } catch (const ProgramExit& end) {
    return end.status;
  } catch (const EndFromOutside& end) {
    // Ended by a signal or by the terminal going away: the drawing kept first, then the
    // terminal given back.
    int status = KeepDrawingAtEndFromOutside(p, end.signal);
    p.display.restore(!p.console.pagesSelected());
    return status;
  }
  return 0;  // not reached: start-up ends in the drawing loop
}

void StartUp(Program& p) {
  SetUpDrawing(p);
  if (!p.commandLineName.empty()) LoadCommandLineFile(p);
  p.history.forget();  // undo stops at the drawing as start-up leaves it
  DrawingLoop(p);
}

void SetUpDrawing(Program& p) {
  p.recoveryInstalled = true;
  SetUpHotKeys(p);
  p.console.ClearShiftStateBits(shift::kScrollLock);
  p.console.ClearShiftStateBits(shift::kNumLock);
  p.console.ClearShiftStateBits(shift::kCapsLock);
  p.commandLineName = CommandLineNameOf(p.commandLine);
  p.console.HideCursor();
  CheckMouse(p);
  p.console.SelectPages(kDrawingPage, kShellPage);
  DrawBottomBar(p);
  NoteDrawingKept(p);  // the drawing as it starts, with its banner
  p.console.SelectPages(kDrawingPage, kDrawingPage);
  LimitPointerToDrawing(p);
  p.console.SetColor(15);
  p.currentChar = "";
}

void CheckMouse(Program& p) {
  if (p.mouse.MouseReset() != 0) {
    p.mouseChecked = true;
    return;
  }
  p.console.SetColor(12);
  p.console.WriteLine("");
  p.console.WriteLine(" Sorry, but CelBox requires a mouse to run.");
  p.console.WriteLine("");
  p.console.WriteLine(" Any Key to Exit");
  while (p.console.PollKey().empty()) {
  }
  ExitProgram(p, 1);
}

void DrawingLoop(Program& p) {
  UndoSpan stroke(p.history);  // from a button's press until both buttons are up
  PageKeysTaken pageKeys(p);
  for (;;) {
    std::tie(p.pointerPixelX, p.pointerPixelY) = p.mouse.GetPointer();
    p.mouse.ShowPointer();
    TrackPointer(p, p.pointerColumn, p.pointerRow);
    if (PushPointerOffLabels(p, p.pointerColumn, p.pointerRow)) continue;
    const auto [left, right] = p.mouse.GetButtons();
    p.leftDown = left != 0;
    p.rightDown = right != 0;
    if (auto press = p.mouse.TakeMiddlePress()) PickColour(p, press->first, press->second);
    ScrollByInput(p);  // the page moves over a drawing larger than it
    if (!p.leftDown && !p.rightDown) {
      stroke.close();
    } else {
      stroke.open();
    }
    // Half-block painting: the buttons paint and clear dots in the drawing (the palette still
    // picks a character).
    if (p.halfBlocks && (p.leftDown || p.rightDown) && p.pointerRow <= kLastDrawingRow) {
      PaintDot(p, p.pointerColumn, p.pointerRow, !p.leftDown);
      continue;
    }
    // Beside or below a drawing smaller than the page there is no cell to paint.
    const bool outside = p.pointerRow <= kLastDrawingRow &&
                         !p.drawing.contains(p.view.drawingRow(p.pointerRow),
                                             p.view.drawingColumn(p.pointerColumn));
    if (p.leftDown && !outside) {
      p.mouse.HidePointer();
      if (OnPalette(p.pointerRow, p.pointerColumn)) {
        p.currentChar = OneChar(p.console.ReadChar(p.pointerRow, p.pointerColumn));
      }
      p.console.SetCursor(p.pointerRow, p.pointerColumn);
      p.console.WriteLine(p.currentChar);
      p.mouse.ShowPointer();
    }
    if (p.rightDown && p.pointerRow <= kLastDrawingRow && !outside) {
      p.mouse.HidePointer();
      p.console.SetCursor(p.pointerRow, p.pointerColumn);
      p.console.WriteLine(" ");
      p.mouse.ShowPointer();
    }
  }
}

void SetUpHotKeys(Program& p) {
  HotKeyTable& keys = p.hotKeys;
  for (const KeyRow& row : KeyRows()) {
    if (row.defined) keys.DefineKey(row.binding, row.defined->shiftFlags, row.defined->scanCode);
    void (*run)(Program&) = row.run;
    if (row.changesDrawing) {
      keys.BindKey(row.binding, [&p, run] {
        UndoStep step(p.history);
        run(p);
      });
    } else {
      keys.BindKey(row.binding, [&p, run] { run(p); });
    }
    if (row.eachPress) keys.CountEachPress(row.binding);
    keys.KeyOn(row.binding);
  }
}

}  // namespace celbox
