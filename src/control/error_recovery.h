// The one failure handler of the program.
#pragma once

#include "base/failure.h"
#include "program/program.h"

namespace celbox {

// Handles a failure caught at the top of the program. Re-enters the drawing loop after a failure
// it survives; otherwise reports it and ends the program.
[[noreturn]] void ErrorRecovery(Program& p, const Failure& failure);

}  // namespace celbox
