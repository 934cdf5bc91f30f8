#include "linux/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace celbox {
namespace {

// A non-blocking pipe: what is written stays in it until read.
struct Pipe {
  Pipe() {
    EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
  }
  ~Pipe() {
    close(fds[0]);
    close(fds[1]);
  }
  std::string drain() {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, n);
    return got;
  }
  int fds[2];
};

TEST(WriteAll, WritesEverythingThereIsRoomFor) {
  Pipe pipe;
  EXPECT_TRUE(WriteAll(pipe.fds[1], "frame", 5, 0));
  EXPECT_EQ(pipe.drain(), "frame");
}

// A reader that takes nothing: a write with a limit gives up, having written what fitted.
TEST(WriteAll, AFullDescriptorIsGivenUpOnAfterTheLimit) {
  Pipe pipe;
  const std::string bytes(64 * 1024, 'x');
  EXPECT_FALSE(WriteAll(pipe.fds[1], bytes.data(), bytes.size(), 50));
  std::string got = pipe.drain();
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), bytes.size());
}

}  // namespace
}  // namespace celbox
