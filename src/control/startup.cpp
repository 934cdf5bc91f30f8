// Placeholder bodies; start-up and the drawing loop are being built.
#include "control/startup.h"

#include "control/exit.h"

namespace celbox {

int RunProgram(Program& p, const std::string&) {
  try {
    StartUp(p);
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return 0;
}
void StartUp(Program& p) { ExitProgram(p, 0); }
void CheckMouse(Program&) {}
void DrawingLoop(Program& p) { ExitProgram(p, 0); }
void TrackPointer(Program&, int&, int&) {}
void SetUpHotKeys(Program&) {}

}  // namespace celbox
