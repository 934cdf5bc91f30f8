// The failure numbers of the file and device operations, and the errno values that lead to them.
#pragma once

#include "base/failure.h"
#include "linux/end_request.h"
#include "ports/display.h"

namespace celbox {

// How long a wait for a device or a file pauses between its tries.
constexpr int kRetryPauseMs = 10;

// The failure numbers of errno values: of a failed open or rename (`otherwise` for every cause
// not listed), and of a failed read, write or sync of a disk file.
int OpenFailure(int err, int otherwise);
int TransferFailure(int err);

// A wait for a device or a file gives way at once when the program is asked to end.
inline void EndIfAsked() {
  if (int sig = PendingEndSignal(); sig != 0) throw EndFromOutside{sig};
}

}  // namespace celbox
