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
#include "control/undo_keys.h"
#include "files/dos_shell.h"
#include "files/file_menu.h"
#include "files/rescue.h"
#include "files/retrieve.h"
#include "screen/bottom_bar.h"
#include "screen/help.h"
#include "screen/status_line.h"
#include "tools/box.h"
#include "tools/copy_block.h"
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
  return (row == 22 && column < 64) || (row == 23 && column <= 64);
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
  if (!p.CommandLineName.empty()) LoadCommandLineFile(p);
  p.history.forget();  // undo stops at the drawing as start-up leaves it
  DrawingLoop(p);
}

void SetUpDrawing(Program& p) {
  p.recoveryInstalled = true;
  SetUpHotKeys(p);
  p.console.ClearShiftStateBits(shift::kScrollLock);
  p.console.ClearShiftStateBits(shift::kNumLock);
  p.console.ClearShiftStateBits(shift::kCapsLock);
  p.CommandLineName = CommandLineNameOf(p.commandLine);
  p.console.HideCursor();
  CheckMouse(p);
  p.console.SelectPages(kDrawingPage, kShellPage);
  DrawBottomBar(p);
  NoteDrawingKept(p);  // the drawing as it starts, with its banner
  p.console.SelectPages(kDrawingPage, kDrawingPage);
  LimitPointerToDrawing(p);
  p.console.SetColor(15);
  p.CurrentChar = "";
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
  for (;;) {
    std::tie(p.PointerX, p.PointerY) = p.mouse.GetPointer();
    p.mouse.ShowPointer();
    TrackPointer(p, p.PointerColumn, p.PointerRow);
    if (PushPointerOffLabels(p, p.PointerColumn, p.PointerRow)) continue;
    std::tie(p.LeftDown, p.RightDown) = p.mouse.GetButtons();
    if (p.LeftDown == 0 && p.RightDown == 0) {
      stroke.close();
    } else {
      stroke.open();
    }
    if (p.LeftDown != 0) {
      p.mouse.HidePointer();
      if (OnPalette(p.PointerRow, p.PointerColumn)) {
        p.CurrentChar = OneChar(p.console.ReadChar(p.PointerRow, p.PointerColumn));
      }
      p.console.SetCursor(p.PointerRow, p.PointerColumn);
      p.console.WriteLine(p.CurrentChar);
      p.mouse.ShowPointer();
    }
    if (p.RightDown != 0 && p.PointerRow <= kLastDrawingRow) {
      p.mouse.HidePointer();
      p.console.SetCursor(p.PointerRow, p.PointerColumn);
      p.console.WriteLine(" ");
      p.mouse.ShowPointer();
    }
  }
}

void SetUpHotKeys(Program& p) {
  HotKeyTable& keys = p.hotKeys;
  auto handler = [&p](void (*run)(Program&)) { return [&p, run] { run(p); }; };
  // A handler that changes the drawing makes one step of undo.
  auto changing = [&p](void (*run)(Program&)) {
    return [&p, run] {
      UndoStep step(p.history);
      run(p);
    };
  };

  const struct {
    int binding;
    std::function<void()> run;
  } fixed[] = {{binding::kF1, handler(HelpHandler)},     {binding::kF2, handler(ToggleHalf)},
               {binding::kF3, handler(DosShell)},        {binding::kF5, handler(FileMenu)},
               {binding::kF9, changing(RefreshDrawing)}, {binding::kF10, changing(ClearDrawing)}};
  for (const auto& key : fixed) {
    keys.BindKey(key.binding, key.run);
    keys.KeyOn(key.binding);
  }

  keys.DefineKey(binding::kEscCaps, shift::kCapsLock, scan::kEsc);
  keys.DefineKey(binding::kCapsLock, 0x00, scan::kCapsLock);
  keys.DefineKey(binding::kNumLock, 0x00, scan::kNumLock);
  keys.DefineKey(binding::kScrollLock, 0x00, scan::kScrollLock);
  keys.DefineKey(binding::kEsc, 0x00, scan::kEsc);
  keys.BindKey(binding::kEscCaps, handler(EscHandler));
  keys.BindKey(binding::kCapsLock, handler(LockKeyHandler));
  keys.BindKey(binding::kNumLock, handler(LockKeyHandler));
  keys.BindKey(binding::kScrollLock, handler(LockKeyHandler));
  keys.BindKey(binding::kEsc, handler(EscHandler));

  const struct {
    int binding;
    uint8_t scan;
    void (*run)(Program&);
  } altKeys[] = {{binding::kAltB, kAltHotKeyScans[0], BoxHandler},
                 {binding::kAltC, kAltHotKeyScans[1], CopyHandler},
                 {binding::kAltM, kAltHotKeyScans[2], MoveHandler},
                 {binding::kAltT, kAltHotKeyScans[3], AltTHandler}};
  for (const auto& key : altKeys) {
    keys.DefineKey(key.binding, shift::kAlt, key.scan);
    keys.BindKey(key.binding, changing(key.run));
  }

  constexpr uint8_t kZ = 0x2C, kY = 0x15;
  keys.DefineKey(binding::kCtrlZ, shift::kCtrl, kZ);
  keys.BindKey(binding::kCtrlZ, handler(UndoHandler));
  keys.DefineKey(binding::kCtrlY, shift::kCtrl, kY);
  keys.BindKey(binding::kCtrlY, handler(RedoHandler));
  keys.DefineKey(binding::kCtrlShiftZ, shift::kCtrl | shift::kLeftShift, kZ);
  keys.BindKey(binding::kCtrlShiftZ, handler(RedoHandler));

  for (int n : {binding::kCtrlZ, binding::kCtrlY, binding::kCtrlShiftZ}) keys.CountEachPress(n);

  for (int n = binding::kEscCaps; n <= binding::kCtrlShiftZ; ++n) keys.KeyOn(n);
}

}  // namespace celbox
