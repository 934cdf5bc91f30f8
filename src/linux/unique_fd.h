// A file descriptor with one owner, closed when the owner goes.
#pragma once

#include <utility>

namespace celbox {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }
  // Hands the descriptor over; this one holds none afterwards.
  int release() noexcept { return std::exchange(fd_, -1); }
  // Closes the one held (if any) and holds `fd`.
  void reset(int fd = -1) noexcept;
  // Closes it now for a caller that wants to know: 0, or -1 with errno (EINTR counts as
  // closed, as it is on Linux). Holds none afterwards either way.
  int close() noexcept;

 private:
  int fd_ = -1;
};

// Both ends of a new pipe (pipe2 flags), or false with errno.
bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd, int flags);

}  // namespace celbox
