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

// A failure of the file layer in the words of a Linux command's message, for the uses that are
// not the PC's (the trace, a picture): the walk's refusals spelled out, the PC's text otherwise.
const char* LinuxFailureText(int number);

// A wait for a device or a file gives way at once when the program is asked to end.
inline void EndIfAsked() {
  if (int sig = PendingEndSignal(); sig != 0) throw EndFromOutside{sig};
}

}  // namespace celbox
