// Placeholder bodies; the error recovery is being built.
#include "control/error_recovery.h"

#include "control/exit.h"

namespace celbox {

void ErrorRecovery(Program& p, const Failure&) { ExitProgram(p, 1); }
const char* FailureMessage(int) { return "Unprintable error"; }

}  // namespace celbox
