// Placeholder bodies; the exit path is being built.
#include "control/exit.h"

namespace celbox {

void EscHandler(Program&) {}
void LockKeyHandler(Program&) {}
void AltTHandler(Program&) {}
void ExitProgram(Program& p, int status) {
  p.host.restore(!p.console.pagesSelected());
  throw ProgramExit{status};
}

}  // namespace celbox
