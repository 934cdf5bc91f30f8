#include "control/error_recovery.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "console/colors.h"
#include "control/exit.h"
#include "control/startup.h"
#include "files/file_notice.h"
#include "files/rescue.h"
#include "screen/bottom_bar.h"

namespace celbox {

namespace {

constexpr const char* kModuleName = "CELBOX  ";
constexpr int kMessageRow = 15, kMessageColumn = 35;
constexpr int kMessageColor = 20;  // red, blinking

std::string NoticeOf(int number) {
  if (number == failures::kFileNotFound) return "  BAD FILE NAME  ";
  if (number == failures::kDrawingTooLarge) return "  TOO LARGE  ";
  return std::string("  ") + FailureMessage(number) + "  ";
}

// Shows the notice over the drawing for a second and then puts back what it covered, and the
// foreground in force on black: the bar and the resumed drawing must not take the colours of a
// covered cell, nor the background of an abandoned tool (the corner marker's grey, the name
// box's blue).
void FlashNotice(Program& p, const std::string& notice) {
  Console& console = p.console;
  const int foreground = console.foreground();
  std::vector<Cell> covered;
  for (int i = 0; i < static_cast<int>(notice.size()); ++i) {
    covered.push_back(console.cellAt(console.activePage(), kMessageRow, kMessageColumn + i));
  }
  // Covered on the drawing page only: the notice of a failure inside the help screen is not.
  CoverOnDrawing cover(p, kMessageRow, kMessageColumn,
                       console.activePage() == kDrawingPage ? static_cast<int>(notice.size()) : 0);
  console.SetColor(kMessageColor);
  console.SetCursor(kMessageRow, kMessageColumn);
  console.WriteText(notice);
  cover.shown();
  console.Delay(1);
  for (int i = 0; i < static_cast<int>(covered.size()); ++i) {
    const Cell& cell = covered[i];
    console.SetColors(ForegroundOf(cell.attr), BackgroundOf(cell.attr));
    console.SetCursor(kMessageRow, kMessageColumn + i);
    console.WriteText(OneChar(cell.ch));
  }
  console.SetColors(foreground, 0);
}

[[noreturn]] void ResumeDrawing(Program& p, const Failure& failure) {
  p.console.SelectPages(kDrawingPage, kDrawingPage);
  p.drawingCovers.clear();  // what covered the drawing for the work abandoned stays on it
  FlashNotice(p, NoticeOf(failure.number()));
  // A file refused whole says why, in words the short notice has no room for.
  if (!p.refusalReason.empty()) ShowFileNotices(p, {std::exchange(p.refusalReason, {})});

  // Everything that was running has been abandoned: its tools, its modes and its bindings.
  p.toolRunning = false;
  p.printRequested = false;
  p.moveRequested = false;
  p.hotKeys.KeyOn(binding::kF5);
  p.hotKeys.resumeSuspended();
  // An abandoned text mode leaves Caps Lock to the system, the cursor shown and, inside the help
  // screen, the pointer held to the chooser's rows. A Caps Lock switched on outside text mode is
  // the user's own and stays.
  if (p.hotKeys.state(binding::kCapsLock) == HotKeyTable::State::Off) {
    p.hotKeys.KeyOn(binding::kCapsLock);
    p.console.ClearShiftStateBits(shift::kCapsLock);
  }
  p.console.HideCursor();
  LimitPointerToDrawing(p);

  DrawBottomBar(p);
  p.mouse.ShowPointer();
  p.recoveryHandling = false;
  p.hotKeys.setHeld(false);
  DrawingLoop(p);
}

// The report of a failure the program cannot survive, at the cursor, then the end.
[[noreturn]] void ReportAndEnd(Program& p, const Failure& failure) {
  // First: the report and the wait need the terminal, which may take no output.
  WriteRescueFile(p);
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", failure.segment(), failure.offset());
  p.console.WriteLine("");
  p.console.WriteText(std::string(FailureMessage(failure.number())) + " in " + "module " +
                      kModuleName + " at address " + address);
  p.console.WriteLine("");

  // The keyboard hook stays until the program ends: a bound key is taken, not an answer.
  p.console.WriteLine("");
  p.console.WriteText("Hit any key to return to system");
  p.console.Delay(0.5);
  p.console.discardKeys();
  while (p.console.PollKey().empty()) {
  }
  p.console.WriteLine("");
  ExitProgram(p, 1);
}

// The report may be written over the drawing: what it covers is kept for the rescue file.
void KeepDrawingForRescue(Program& p) {
  if (!p.drawingToRescue) p.drawingToRescue = DrawingToKeep(p);
}

// The report must be seen: show the page it is written on.
void ShowActivePage(Program& p) {
  const int page = p.console.activePage();
  if (page != p.console.visiblePage()) p.console.SelectPages(page, page);
}

}  // namespace

void ErrorRecovery(Program& p, const Failure& failure) {
  if (p.recoveryHandling || !p.recoveryInstalled) {
    KeepDrawingForRescue(p);
    ShowActivePage(p);
    ReportAndEnd(p, failure);
  }
  p.recoveryHandling = true;
  p.hotKeys.setHeld(true);
  // The work that used the file channel is abandoned; a save that was writing its file leaves the
  // file it was to replace as it was.
  p.channel.reset();

  if (CausedOutside(failure)) ResumeDrawing(p, failure);

  KeepDrawingForRescue(p);
  ShowActivePage(p);
  p.console.ClearScreen();
  p.console.WriteText("Unrecoverable error--");
  p.console.WriteNumberLine(failure.number());
  p.recoveryInstalled = false;
  ReportAndEnd(p, failure);
}

}  // namespace celbox
