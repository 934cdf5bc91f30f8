#include "control/undo_keys.h"

namespace celbox {

namespace {

// Only from the drawing loop: inside a tool, a dialog or a change still going on (a stroke whose
// button is held) the keys are taken and do nothing.
bool MayChangeHistory(const Program& p) {
  return !p.toolRunning && !p.history.stepOpen() && p.hotKeys.runningHandlers() == 1;
}

}  // namespace

void UndoHandler(Program& p) {
  if (MayChangeHistory(p)) p.history.undo();
}

void RedoHandler(Program& p) {
  if (MayChangeHistory(p)) p.history.redo();
}

}  // namespace celbox
