// A real full disk for a test: the process's file-size limit, lowered for the guard's lifetime.
// Writes past it fail with EFBIG (the program ignores SIGXFSZ while it writes), as a disk that
// has no more room would.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <stdexcept>

namespace celbox::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit failed");
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("setrlimit failed");
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
};

}  // namespace celbox::testing
