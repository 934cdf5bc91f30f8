// A failure of any operation: the failure number and the place where it arose. Thrown where the
// failure arises; the top of the program catches it and runs the error recovery.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace celbox {

// The failure numbers the program raises.
namespace failures {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOutOfMemory = 7;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;  // a stream used against its direction: a fault inside
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kAccessError = 75;
inline constexpr int kPathNotFound = 76;
// A file whose picture needs more than the largest drawing: refused whole, never cut.
inline constexpr int kDrawingTooLarge = 100;
// A file that is no drawing, or that its format cannot read: refused whole, the drawing kept.
inline constexpr int kNotADrawing = 101;
// A drawing that the format named for a save cannot hold (a BIN wider than its record tells).
inline constexpr int kTooLargeForFormat = 102;
}  // namespace failures

// Where a failure arose, taken at the call site. The compiler builtins stand in for
// std::source_location, which not every compiler the program is built with has.
struct SourcePlace {
  const char* file;
  unsigned line;
  static constexpr SourcePlace here(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

class Failure : public std::runtime_error {
 public:
  explicit Failure(int number, SourcePlace where = SourcePlace::here())
      : Failure(number, false, where) {}
  // `external`: caused by the world outside the program (the command shell could not start),
  // not by a fault inside it; it decides for the numbers that either can cause (5 and 7).
  Failure(int number, bool external, SourcePlace where = SourcePlace::here())
      : std::runtime_error("failure " + std::to_string(number)),
        number_(number),
        external_(external),
        segment_(segmentOf(where.file)),
        offset_(static_cast<uint16_t>(where.line)) {}

  int number() const { return number_; }
  bool external() const { return external_; }
  // The place, shown by the failure report as SSSS:OOOO: a code for the source file and the line.
  uint16_t segment() const { return segment_; }
  uint16_t offset() const { return offset_; }

 private:
  static uint16_t segmentOf(const char* file) {
    uint32_t hash = 2166136261u;  // FNV-1a over the file's base name, stable across builds
    const char* base = file;
    for (const char* p = file; *p != '\0'; ++p) {
      if (*p == '/') base = p + 1;
    }
    for (const char* p = base; *p != '\0'; ++p)
      hash = (hash ^ static_cast<uint8_t>(*p)) * 16777619u;
    return static_cast<uint16_t>(hash ^ (hash >> 16));
  }

  int number_;
  bool external_;
  uint16_t segment_;
  uint16_t offset_;
};

// The message of a failure number, "Unprintable error" for a number without one.
const char* FailureMessage(int number);

// The failure was caused by the world outside the program (a file, a device or the command
// shell said no), not by a fault inside it: the program survives it and loses nothing.
bool CausedOutside(const Failure& failure);

}  // namespace celbox
