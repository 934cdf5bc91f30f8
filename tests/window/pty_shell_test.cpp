// The window's command interpreter on its pseudo-terminal: what becomes of its threads when it
// outlives the shell object, and when they cannot be had.
#include "window/pty_shell.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "base/failure.h"

namespace celbox {
namespace {

// An interpreter that runs until the test lets it end, and ignores the hang-up meanwhile.
class HeldShell final : public CommandShell {
 public:
  void run(const std::string&, const std::vector<std::string>&, int) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return released_; });
    returned_ = true;
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool returned() {
    std::lock_guard lock(mutex_);
    return returned_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  bool returned_ = false;
};

// The run is left to itself when the shell object goes; when it ends later it touches nothing of
// that object (a sanitizer sees a use after free otherwise) and wakes no one.
TEST(PtyShell, ARunThatOutlivesTheShellWakesNoOneWhenItEnds) {
  HeldShell held;
  std::atomic<int> wakes{0};
  auto shell = std::make_unique<PtyShell>(held, "/bin/sh", std::vector<std::string>{}, Frame{},
                                          std::vector<std::string>{}, [&wakes] { ++wakes; });
  shell.reset();  // waits its grace for the hang-up to end the run, then lets it be
  int before = wakes;
  held.release();
  for (int i = 0; i < 200 && !held.returned(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(held.returned());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the run's last steps
  EXPECT_EQ(wakes, before);
}

// Threads of this real user, in every process.
int TasksOfUser(uid_t uid) {
  int tasks = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return -1;
  while (dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;  // self, thread-self, ...
    std::string status = std::string("/proc/") + entry->d_name + "/status";
    std::ifstream in(status);
    std::string line;
    uid_t real = static_cast<uid_t>(-1);
    int threads = 0;
    while (std::getline(in, line)) {
      if (line.starts_with("Uid:")) real = static_cast<uid_t>(std::stoul(line.substr(4)));
      if (line.starts_with("Threads:")) threads = std::stoi(line.substr(8));
    }
    if (real == uid) tasks += threads;
  }
  closedir(proc);
  return tasks;
}

// With room for one more thread only, the second of the shell's two threads cannot start: the
// shell is refused as for want of memory, and the thread that did start is stopped first (a
// thread left running would end the process at the throw). Exits 0 when so.
[[noreturn]] void StartWithRoomForOneThread() {
  // Root's threads are not counted: run as nobody.
  if (setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(3);
  int tasks = TasksOfUser(getuid());
  rlimit limit{static_cast<rlim_t>(tasks + 1), static_cast<rlim_t>(tasks + 1)};
  if (tasks <= 0 || setrlimit(RLIMIT_NPROC, &limit) != 0) std::_Exit(3);
  HeldShell held;
  try {
    PtyShell shell(held, "/bin/sh", {}, Frame{}, {}, [] {});
  } catch (const Failure& failure) {
    std::_Exit(failure.number() == 7 ? 0 : 4);
  }
  std::_Exit(5);  // both threads started: the limit did not hold
}

TEST(PtyShellDeathTest, NoRoomForItsSecondThreadIsAFailureOfMemory) {
  // Another user's threads come and go while they are counted; nobody's are few and still.
  if (getuid() != 0) GTEST_SKIP() << "needs root, to count the threads of a user of its own";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(StartWithRoomForOneThread(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace celbox
