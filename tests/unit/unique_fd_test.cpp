// The owning file descriptor: each descriptor is closed once, by its last owner.
#include "linux/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace celbox {
namespace {

bool IsOpen(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

TEST(UniqueFd, ClosesOnceWhenItsOwnerGoesOrIsGivenAnother) {
  UniqueFd readEnd, writeEnd;
  ASSERT_TRUE(MakePipe(readEnd, writeEnd, O_CLOEXEC));
  int first = readEnd.get();
  int second = writeEnd.get();
  {
    UniqueFd moved = std::move(readEnd);
    EXPECT_FALSE(readEnd);
    EXPECT_EQ(moved.get(), first);
    moved = std::move(writeEnd);  // takes the other end, closes its own
    EXPECT_FALSE(IsOpen(first));
    EXPECT_TRUE(IsOpen(second));
  }
  EXPECT_FALSE(IsOpen(second));
}

TEST(UniqueFd, ReleaseHandsItOverAndCloseReports) {
  UniqueFd readEnd, writeEnd;
  ASSERT_TRUE(MakePipe(readEnd, writeEnd, O_CLOEXEC));
  int kept = readEnd.release();
  EXPECT_FALSE(readEnd);
  EXPECT_TRUE(IsOpen(kept));
  ::close(kept);
  EXPECT_EQ(writeEnd.close(), 0);
  EXPECT_FALSE(writeEnd);
  EXPECT_EQ(writeEnd.close(), 0);  // nothing held: nothing to report
  UniqueFd stale(kept);            // closed behind its back
  EXPECT_EQ(stale.close(), -1);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace celbox
