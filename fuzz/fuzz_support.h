// What the fuzz targets share: a broken promise reported by name, and a directory of the run's own.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace celbox::fuzzing {

// A broken promise: named on standard error, then the fuzzer's crash report.
inline void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

// A directory under TMPDIR, made on the first call and removed when the run ends (a run that is
// stopped leaves it there: the test command clears its own).
inline const std::filesystem::path& ScratchDirectory() {
  struct Scratch {
    Scratch() {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "celbox-fuzz-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      path = pattern;
    }
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static const Scratch scratch;
  return scratch.path;
}

}  // namespace celbox::fuzzing
