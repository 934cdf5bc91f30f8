#include "linux/retrieve_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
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

// A reader looks at the end first and then reads from the start: reads from a place leave the
// file's own position alone, and one at or past the end finds nothing.
TEST(RetrieveStreamTest, ReadsFromAnyPlace) {
  std::string path = (std::filesystem::temp_directory_path() / "celbox-stream-XXXXXX").string();
  int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "0123456789", 10), 10);
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  std::unique_ptr<FileStream> stream = RetrieveStream(UniqueFd(fd), 1'000);
  ::unlink(path.c_str());
  char buffer[16];
  EXPECT_EQ(stream->size(), 10u);
  EXPECT_EQ(stream->readAt(7, buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(stream->readAt(10, buffer, sizeof buffer), 0u);
  EXPECT_EQ(stream->readAt(1'000'000, buffer, sizeof buffer), 0u);
  EXPECT_EQ(stream->read(buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  stream->close();
  EXPECT_EQ(FailureOf([&] { stream->readAt(0, buffer, 1); }), 54);
}

}  // namespace
}  // namespace celbox
