#include "control/error_recovery.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/text.h"
#include "console/colors.h"
#include "control/exit.h"
#include "control/startup.h"
#include "files/rescue.h"
#include "screen/bottom_bar.h"

namespace celbox {

namespace {

constexpr const char* kModuleName = "CELBOX  ";
constexpr int kFileNotFound = 53;
constexpr int kMessageRow = 15, kMessageColumn = 35;
constexpr int kMessageColor = 20;  // red, blinking

// Failures that the world outside the program causes: a file, a device or the command shell said
// no. They lose nothing; all others are faults inside the program.
bool CausedOutside(const Failure& failure) {
  switch (failure.number()) {
    case 5:
    case 7:
      return failure.external();  // otherwise a bad argument or no memory inside the program
    case 24:
    case 25:
    case 27:
    case 53:
    case 57:
    case 61:
    case 64:
    case 67:
    case 68:
    case 70:
    case 71:
    case 72:
    case 75:
    case 76:
      return true;
    default:
      return false;
  }
}

std::string NoticeOf(int number) {
  if (number == kFileNotFound) return "  BAD FILE NAME  ";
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
  console.SetColor(kMessageColor);
  console.SetCursor(kMessageRow, kMessageColumn);
  console.WriteText(notice);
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
  FlashNotice(p, NoticeOf(failure.number()));

  // Everything that was running has been abandoned: its tools, its modes and its bindings.
  p.ModeActive = 0;
  p.PrintRequested = 0;
  p.MoveRequested = 0;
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
  if (!p.drawingBeforeReport) p.drawingBeforeReport = CurrentDrawing(p);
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

const char* FailureMessage(int number) {
  static constexpr struct {
    int number;
    const char* text;
  } kMessages[] = {
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {14, "Out of string space"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  for (const auto& message : kMessages) {
    if (message.number == number) return message.text;
  }
  return "Unprintable error";
}

}  // namespace celbox
