// A failure of any operation: the failure number and the place where it arose. Thrown where the
// failure arises; the top of the program catches it and runs the error recovery.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace celbox {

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
  // `external`: caused by the world outside the program (the command shell could not start, a
  // device refused), not by a fault inside it. Failures 5 and 7 are survivable only when external.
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

}  // namespace celbox
