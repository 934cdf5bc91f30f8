#include "linux/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace celbox {

void UniqueFd::reset(int fd) noexcept {
  int old = std::exchange(fd_, fd);
  if (old >= 0 && old != fd) ::close(old);
}

int UniqueFd::close() noexcept {
  int fd = release();
  if (fd < 0) return 0;
  // Never retried: Linux has closed the descriptor even when close() says EINTR.
  if (::close(fd) != 0 && errno != EINTR) return -1;
  return 0;
}

bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd, int flags) {
  int fds[2];
  if (pipe2(fds, flags) != 0) return false;
  readEnd.reset(fds[0]);
  writeEnd.reset(fds[1]);
  return true;
}

}  // namespace celbox
