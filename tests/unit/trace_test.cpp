#include "linux/trace.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/file_bytes.h"
#include "support/pty_terminal.h"

namespace celbox {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::ScratchDirectory;

fs::perms ModeOf(const std::string& path) {
  return fs::symlink_status(path).permissions() & fs::perms::all;
}

// What may be found at the trace's path, and whether the trace may go there: only a new file or
// a regular file of the user's own that no one else can read or write, and only that is emptied.
TEST(TraceFile, IsNewOrTheUsersOwnAloneAndAnythingElseIsLeftAlone) {
  ScratchDirectory dir;
  const std::string at = dir.path() + "/trace.txt";
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* refusal;  // null: taken
  };
  auto file = [&](fs::perms mode) {
    return [&at, mode] {
      std::ofstream(at) << "kept";
      fs::permissions(at, mode);
    };
  };
  const Case cases[] = {
      {"nothing there", [] {}, nullptr},
      {"the user's own, mode 600", file(fs::perms::owner_read | fs::perms::owner_write), nullptr},
      {"readable by others", file(static_cast<fs::perms>(0644)), "others may read or write it"},
      {"writable by the group", file(static_cast<fs::perms>(0620)), "others may read or write it"},
      {"a hard link of another file",
       [&] {
         file(fs::perms::owner_read | fs::perms::owner_write)();
         fs::create_hard_link(at, dir.path() + "/other name");
       },
       "has other names"},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }, "is not a regular file"},
      {"a directory", [&] { fs::create_directory(at); }, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
    c.make();
    fs::file_status before = fs::symlink_status(at);
    std::string error;
    UniqueFd fd = trace::OpenTraceFile(at, error);
    if (c.refusal == nullptr) {
      ASSERT_TRUE(fd) << error;
      EXPECT_EQ(FileBytes(at), "");
      EXPECT_EQ(ModeOf(at), fs::perms::owner_read | fs::perms::owner_write);
      continue;
    }
    EXPECT_FALSE(fd);
    EXPECT_NE(error.find("cannot write the trace (CELBOX_TRACE) to " + at + ": "),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    EXPECT_EQ(fs::symlink_status(at).type(), before.type());
    EXPECT_EQ(ModeOf(at), before.permissions() & fs::perms::all);
    if (fs::is_regular_file(at)) {
      EXPECT_EQ(FileBytes(at), "kept");
    }
  }
}

// The same path walk as a save: another user's link in a shared sticky directory is not followed,
// as the last part or in the middle, and a file of another user is not taken even by root.
TEST(TraceFile, APlantedLinkOrAnotherUsersFileIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's files need root";
  constexpr uid_t kOther = 54321;
  ScratchDirectory dir;
  const std::string shared = dir.path() + "/shared", victim = dir.path() + "/victim";
  fs::create_directory(shared);
  fs::permissions(shared, static_cast<fs::perms>(01777));
  fs::create_directory(victim);
  std::ofstream(victim + "/file") << "kept";
  fs::permissions(victim + "/file", static_cast<fs::perms>(0666));
  ASSERT_EQ(chown((victim + "/file").c_str(), kOther, kOther), 0);
  std::ofstream(victim + "/mine") << "kept";
  fs::permissions(victim + "/mine", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(victim + "/mine", shared + "/trace.txt");
  fs::create_symlink(victim, shared + "/dir");
  for (const char* link : {"/trace.txt", "/dir"}) {
    ASSERT_EQ(lchown((shared + link).c_str(), kOther, kOther), 0);
  }
  for (const std::string& path :
       {shared + "/trace.txt", shared + "/dir/mine", shared + "/dir/new", victim + "/file"}) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(trace::OpenTraceFile(path, error));
    EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
  }
  EXPECT_EQ(FileBytes(victim + "/mine"), "kept");
  EXPECT_EQ(FileBytes(victim + "/file"), "kept");
  EXPECT_FALSE(fs::exists(victim + "/new"));
  std::string error;
  trace::OpenTraceFile(victim + "/file", error);
  EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
}

// A trace that takes nothing for a while (a reader that stalls) never holds the program: each
// line is tried once and dropped, and the number dropped comes ahead of the next line it takes.
TEST(TraceFile, LinesThatCannotBeWrittenAtOnceAreDroppedAndCounted) {
  UniqueFd readEnd, writeEnd;
  ASSERT_TRUE(MakePipe(readEnd, writeEnd, O_NONBLOCK | O_CLOEXEC));
  constexpr int kPipe = 4096;
  ASSERT_EQ(fcntl(writeEnd.get(), F_SETPIPE_SZ, kPipe), kPipe);
  const int writer = writeEnd.get();
  auto fill = [&](std::size_t bytes) {
    ASSERT_EQ(write(writer, std::string(bytes, '.').data(), bytes), static_cast<ssize_t>(bytes));
  };
  auto drain = [&] {
    std::string bytes(2 * kPipe, '\0');
    ssize_t n = read(readEnd.get(), bytes.data(), bytes.size());
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
  };
  trace::Begin(std::move(writeEnd));
  // A line cut short, as one longer than the room left is, is dropped too, and the next line
  // starts on a line of its own. Stamp (11 bytes), text and line end make kPipe + 5 bytes, of
  // which the pipe takes the 5 that fit its last page.
  fill(kPipe - 6);
  trace::Note(std::string(kPipe - 7, 'y'));
  EXPECT_EQ(drain(), std::string(kPipe - 6, '.') + "     ");  // the start of its stamp
  fill(kPipe);
  for (int i = 0; i < 3; ++i) trace::Note("lost");
  trace::Flush();  // still full: told later
  EXPECT_EQ(drain(), std::string(kPipe, '.'));
  trace::Note("after");
  std::string told = drain();
  trace::Begin(UniqueFd());  // the other tests trace nothing
  ASSERT_TRUE(told.starts_with("\n")) << told;
  std::size_t stamp = told.find(' ', told.find_first_not_of(" ", 1));
  EXPECT_EQ(told.substr(stamp + 1, told.find('\n', 1) - stamp),
            "dropped 4 lines: the trace took no more then\n")
      << told;
  EXPECT_TRUE(told.ends_with(" after\n")) << told;
}

}  // namespace
}  // namespace celbox
