#include "linux/retrieve_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <thread>

#include "base/failure.h"

namespace celbox {
namespace {

int FailureOf(auto&& action) {
  try {
    action();
  } catch (const Failure& f) {
    return f.number();
  }
  return 0;
}

// A descriptor with nothing to read yet is waited for, not taken for the end.
TEST(ReadWaitingTest, WaitsOutAnEmptyDescriptorUntilDataOrItsEnd) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_NONBLOCK), 0);
  char buffer[8];
  std::thread writer([&] {
    ::poll(nullptr, 0, 50);
    ASSERT_EQ(::write(fds[1], "late", 4), 4);
  });
  EXPECT_EQ(ReadWaiting(fds[0], buffer, sizeof buffer, 5'000), 4u);
  writer.join();
  EXPECT_EQ(FailureOf([&] { ReadWaiting(fds[0], buffer, sizeof buffer, 50); }), 57);
  ::close(fds[1]);
  EXPECT_EQ(ReadWaiting(fds[0], buffer, sizeof buffer, 50), 0u);
  ::close(fds[0]);
}

}  // namespace
}  // namespace celbox
