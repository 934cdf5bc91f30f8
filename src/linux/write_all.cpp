#include "linux/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace celbox {

namespace {

constexpr int kPollMs = 100;  // a wait for room, between two tries

}  // namespace

bool WriteAll(int fd, const char* bytes, std::size_t size, int giveUpAfterMs, bool (*stop)()) {
  int stalledMs = 0;
  while (size > 0) {
    if (stop != nullptr && stop()) return false;
    ssize_t n = ::write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      stalledMs = 0;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      if (giveUpAfterMs >= 0 && stalledMs >= giveUpAfterMs) return false;
      int waitMs = giveUpAfterMs < 0 ? kPollMs : std::min(kPollMs, giveUpAfterMs - stalledMs);
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, waitMs);
      stalledMs += waitMs;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace celbox
