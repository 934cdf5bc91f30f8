// The failure numbers of the file and device operations, and the errno values that lead to them.
#pragma once

#include "base/failure.h"
#include "linux/end_request.h"
#include "ports/display.h"

namespace celbox {

namespace io_failure {
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;  // a stream used against its direction: a fault of the program
constexpr int kDeviceIoError = 57;
constexpr int kFileExists = 58;
constexpr int kDiskFull = 61;
constexpr int kBadFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kDiskMediaError = 72;
constexpr int kAccessError = 75;
constexpr int kPathNotFound = 76;
}  // namespace io_failure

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
