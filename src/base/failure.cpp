// The one table of failure numbers: message and cause of each.
#include "base/failure.h"

namespace celbox {

namespace {

enum class Cause {
  Inside,   // a fault of the program itself
  Outside,  // a file, a device, the command shell
  Either,   // the place that raises it says which (Failure::external)
};

struct FailureKind {
  int number;
  const char* message;
  Cause cause;
};

using namespace failures;

constexpr FailureKind kFailures[] = {
    {kIllegalFunctionCall, "Illegal function call", Cause::Either},
    {6, "Overflow", Cause::Inside},
    {kOutOfMemory, "Out of memory", Cause::Either},
    {9, "Subscript out of range", Cause::Inside},
    {14, "Out of string space", Cause::Inside},
    {kDeviceTimeout, "Device timeout", Cause::Outside},
    {kDeviceFault, "Device fault", Cause::Outside},
    {kOutOfPaper, "Out of paper", Cause::Outside},
    {kFileNotFound, "File not found", Cause::Outside},
    {kBadFileMode, "Bad file mode", Cause::Inside},
    {kDeviceIoError, "Device I/O error", Cause::Outside},
    {kFileExists, "File already exists", Cause::Outside},
    {kDiskFull, "Disk full", Cause::Outside},
    {kBadFileName, "Bad file name", Cause::Outside},
    {kTooManyFiles, "Too many files", Cause::Outside},
    {kDeviceUnavailable, "Device unavailable", Cause::Outside},
    {kPermissionDenied, "Permission denied", Cause::Outside},
    {kDiskNotReady, "Disk not ready", Cause::Outside},
    {kDiskMediaError, "Disk-media error", Cause::Outside},
    {kAccessError, "Path/File access error", Cause::Outside},
    {kPathNotFound, "Path not found", Cause::Outside},
    {kDrawingTooLarge, "Drawing too large", Cause::Outside},
    {kNotADrawing, "Not a drawing", Cause::Outside},
    {kTooLargeForFormat, "Too wide for the format", Cause::Outside},
};

const FailureKind* KindOf(int number) {
  for (const FailureKind& kind : kFailures) {
    if (kind.number == number) return &kind;
  }
  return nullptr;
}

}  // namespace

const char* FailureMessage(int number) {
  const FailureKind* kind = KindOf(number);
  return kind ? kind->message : "Unprintable error";
}

bool CausedOutside(const Failure& failure) {
  const FailureKind* kind = KindOf(failure.number());
  if (!kind) return false;
  return kind->cause == Cause::Outside || (kind->cause == Cause::Either && failure.external());
}

}  // namespace celbox
