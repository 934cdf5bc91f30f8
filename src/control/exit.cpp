#include "control/exit.h"

#include <string>

#include "console/console.h"
#include "files/rescue.h"
#include "screen/bottom_bar.h"
#include "screen/layout.h"

namespace celbox {

namespace {

constexpr const char* kExitPrompt = "      Okay to Exit?      ";

// At most 54 characters each.
constexpr const char* kFarewell[] = {"Thank you for drawing with CelBox.",
                                     "Your pictures wait in the files you saved."};
constexpr const char* kContact[] = {"CelBox keeps each drawing as a plain text file:",
                                    "21 lines of characters, readable by any editor."};

std::string WaitForAnyKey(Program& p) {
  std::string key;
  while (key.empty()) key = p.console.PollKey();
  return key;
}

}  // namespace

void EscHandler(Program& p) {
  if (p.toolRunning) {
    p.toolRunning = false;  // cancelling: the running tool gives up at its next test
    return;
  }
  std::string answer;
  do {
    p.console.SetCursor(layout::kStatusRow, layout::kQuestionColumn);
    p.console.WriteText(kExitPrompt);
    answer = WaitForAnyKey(p);
  } while (answer != "y" && answer != "n");
  if (answer == "n") {
    DrawBottomBar(p);
    return;
  }

  p.endChosen = true;  // the farewell replaces the drawing: nothing is left to rescue
  p.console.SelectPages(kDrawingPage, kDrawingPage);
  p.console.ClearScreen();
  p.console.SetColor(9);
  p.console.SetCursor(13, 16);
  p.console.WriteLine(kFarewell[0]);
  p.console.SetCursor(14, 16);
  p.console.WriteLine(kFarewell[1]);
  p.console.SetCursor(16, 15);
  p.console.WriteLine(kContact[0]);
  p.console.SetCursor(17, 15);
  p.console.WriteLine(kContact[1]);
  p.console.SetColor(7);
  p.console.Delay(4);
  ExitProgram(p, 0);
}

// Its bindings take the lock keys pressed alone, so that such a press changes nothing.
void LockKeyHandler(Program&) {}

int KeepDrawingAtEndFromOutside(Program& p, int signal) {
  p.channel.reset();
  p.keyHookRemoved = true;
  WriteRescueFile(p);
  p.endSignal = signal;
  return signal != 0 ? 128 + signal : 1;
}

void ExitProgram(Program& p, int status) {
  if (p.channel) {
    // Moved out first, so that the channel counts as closed whatever close() does.
    std::unique_ptr<FileStream> file = std::move(p.channel);
    file->close();
  }
  p.keyHookRemoved = true;
  p.display.restore(!p.console.pagesSelected());
  throw ProgramExit{status};
}

}  // namespace celbox
