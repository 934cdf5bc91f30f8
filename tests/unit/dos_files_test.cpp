#include "linux/dos_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "base/failure.h"
#include "linux/file_failures.h"
#include "linux/path_walk.h"
#include "support/file_bytes.h"
#include "support/file_size_limit.h"
#include "support/scratch_directory.h"

namespace celbox {
namespace {

namespace fs = std::filesystem;

int FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& f) {
    return f.number();
  }
  return 0;
}

std::string ReadAll(FileStream& stream) {
  std::string bytes;
  char buffer[7];  // small on purpose: reads come in pieces
  while (std::size_t n = stream.read(buffer, sizeof buffer)) bytes.append(buffer, n);
  return bytes;
}

class DosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  // Commands used as printers here end at once after their input; a long grace lets the tests
  // see their status however loaded the machine is.
  DosFileSystem files(const std::string& printer = "", DeviceTimeouts timeouts = {10'000, 10'000}) {
    return DosFileSystem("/", dir_, printer.empty() ? dir_ + "/printer.out" : printer, timeouts);
  }
  void write(const std::string& relative, const std::string& bytes) {
    std::ofstream(dir_ + "/" + relative, std::ios::binary) << bytes;
  }
  std::string read(const std::string& relative) { return testing::FileBytes(dir_ + "/" + relative); }
  std::string readDos(const std::string& dosName) {
    auto stream = files().openForInput(dosName);
    return ReadAll(*stream);
  }
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  void save(const std::string& dosName, const std::string& bytes) {
    auto stream = files().openForOutput(dosName);
    stream->write(bytes);
    stream->close();
  }

  celbox::testing::ScratchDirectory scratch_{"files"};
  const std::string dir_ = scratch_.path();
};

TEST_F(DosFilesTest, NamesFindTheirFilesAsOnThePc) {
  write("pic.cbx", "lower");
  write("MIX.TXT", "upper");
  write("mix.txt", "exact");
  write("Mix.txt", "mixed");
  fs::create_directory(dir_ + "/draw");
  write("draw/sub.cbx", "sub");
  write("caf\xC3\xA9.cbx", "accent");

  struct Case {
    std::string name;
    std::string content;
  };
  const Case cases[] = {
      {"PIC.CBX", "lower"},
      {"pic.cbx", "lower"},
      {"mix.txt", "exact"},
      {"MIX.TXT", "upper"},
      {"mIx.TxT", "upper"},  // no exact name: the first case variant in byte order
      {"c:pic.cbx", "lower"},
      {"C:" + dir_ + "\\PIC.CBX", "lower"},
      {"\\" + dir_.substr(1) + "\\PIC.CBX", "lower"},
      {"DRAW\\SUB.CBX", "sub"},
      {"DRAW/SUB.CBX", "sub"},
      {".\\DRAW\\..\\PIC.CBX", "lower"},
      {"  PIC.CBX  ", "lower"},
      {"PIC .CBX", "lower"},      // blanks pad a short name
      {"CAF\x82.CBX", "accent"},  // code page 437 e-acute is the UTF-8 name
      {"CAF\x90.CBX", "accent"},  // and its capital finds it too
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf([&] { EXPECT_EQ(readDos(c.name), c.content) << c.name; }), 0) << c.name;
  }
}

// A Linux name that is no short name is typed as its alias; a save keeps the long name, a save to
// a name that is new creates that name as typed.
TEST_F(DosFilesTest, LongNamesAreReachedThroughTheirAliases) {
  fs::create_directory(dir_ + "/My Drawings");
  write("My Drawings/sunset-2026.ans", "first");
  write("My Drawings/sunset-2027.ans", "second");
  EXPECT_EQ(readDos("MYDRAW~1\\SUNSET~1.ANS"), "first");
  EXPECT_EQ(readDos("mydraw~1\\sunset~2.ans"), "second");
  save("MYDRAW~1\\SUNSET~2.ANS", "saved back");
  EXPECT_EQ(read("My Drawings/sunset-2027.ans"), "saved back");
  save("MYDRAW~1\\SUNSET~3.ANS", "new");
  EXPECT_EQ(read("My Drawings/SUNSET~3.ANS"), "new");

  // The alias of a file that has gone names nothing, and the file is missing.
  fs::remove(dir_ + "/My Drawings/sunset-2027.ans");
  fs::remove(dir_ + "/My Drawings/SUNSET~3.ANS");
  EXPECT_EQ(FailureOf([&] { files().openForInput("MYDRAW~1\\SUNSET~2.ANS"); }), 53);
}

// A long name on the command line for a file still to be made gets the alias it will have, and
// the first save under that alias creates the file by its long name.
TEST_F(DosFilesTest, ANewLongNameIsMadeThroughTheAliasItWasGiven) {
  write("sunset-2026.cbx", "there");
  DosFileSystem run = files();
  std::string name = run.dosNameOf("sunset-2027.cbx");
  EXPECT_EQ(name, "SUNSET~2.CBX");
  EXPECT_EQ(FailureOf([&] { run.openForInput(name); }), 53);
  auto stream = run.openForOutput(name);
  stream->write("new");
  stream->close();
  EXPECT_EQ(read("sunset-2027.cbx"), "new");
  EXPECT_EQ(read("sunset-2026.cbx"), "there");
  EXPECT_FALSE(fs::exists(dir_ + "/SUNSET~2.CBX"));
}

// Once given out, an alias keeps leading to its file for the program's run, though a name that
// comes first in byte order appears meanwhile: Enter at the save prompt saves where the drawing
// came from. A run that starts afresh counts again.
TEST_F(DosFilesTest, AnAliasGivenOutKeepsItsFile) {
  write("sunset-2026.cbx", "first");
  write("sunset-2027.cbx", "second");
  DosFileSystem run = files();
  std::string name = run.dosNameOf("sunset-2027.cbx");
  EXPECT_EQ(name, "SUNSET~2.CBX");
  write("sunset-2000.cbx", "new first");
  EXPECT_EQ(ReadAll(*run.openForInput(name)), "second");
  auto stream = run.openForOutput(name);
  stream->write("saved back");
  stream->close();
  EXPECT_EQ(read("sunset-2027.cbx"), "saved back");
  EXPECT_EQ(read("sunset-2026.cbx"), "first");
  // The names beside it take the numbers left free.
  EXPECT_EQ(ReadAll(*run.openForInput("SUNSET~1.CBX")), "new first");
  EXPECT_EQ(ReadAll(*run.openForInput("SUNSET~3.CBX")), "first");
  EXPECT_EQ(readDos("SUNSET~2.CBX"), "first");  // a new run
}

// A long name on the command line as the DOS name that leads back to it.
TEST_F(DosFilesTest, ALinuxPathIsNamedWithTheAliasesOfItsLongParts) {
  fs::create_directory(dir_ + "/My Drawings");
  write("My Drawings/sunset-2026.ans", "first");
  write("My Drawings/PIC.CBX", "short");
  struct Case {
    std::string path, dosName;
  };
  const Case cases[] = {
      {"My Drawings/sunset-2026.ans", "MYDRAW~1\\SUNSET~1.ANS"},
      {"./My Drawings/../My Drawings/PIC.CBX", ".\\MYDRAW~1\\..\\MYDRAW~1\\PIC.CBX"},
      {"My Drawings/not-there-yet.cbx", "MYDRAW~1\\NOT-TH~1.CBX"},  // to be made
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files().dosNameOf(c.path), c.dosName) << c.path;
  }
  EXPECT_EQ(readDos(files().dosNameOf("My Drawings/sunset-2026.ans")), "first");
  // From the root (where other tests come and go, so the aliases there may change meanwhile).
  std::string fromRoot = files().dosNameOf(dir_ + "/My Drawings/PIC.CBX");
  EXPECT_TRUE(fromRoot.starts_with("\\")) << fromRoot;
  EXPECT_TRUE(fromRoot.ends_with("\\MYDRAW~1\\PIC.CBX")) << fromRoot;
}

// The rescue's own names: the first that no entry of the directory is in any case, a link (one
// that leads nowhere too) or a directory included, made where the Linux path leads, never through
// an entry that is there.
TEST_F(DosFilesTest, ANewFileByItsOwnShortNamesTakesTheFirstNameNoEntryHas) {
  fs::create_directory(dir_ + "/My Drawings");
  fs::create_directory(dir_ + "/elsewhere");
  write("My Drawings/rescue.cbx", "someone's");
  fs::create_symlink("../elsewhere/made-through-a-link", dir_ + "/My Drawings/RESCUE1.CBX");
  fs::create_directory(dir_ + "/My Drawings/Rescue2.Cbx");
  write("My Drawings/RESCUE3.CBX.long-name", "");
  const std::vector<std::string> names = {"RESCUE.CBX", "RESCUE1.CBX", "RESCUE2.CBX",
                                          "RESCUE3.CBX"};
  struct Case {
    std::string directory;  // as the rescue gives it
    std::string chosen;
  };
  const Case cases[] = {
      {"My Drawings", "RESCUE3.CBX"},
      {dir_ + "/My Drawings", "RESCUE3.CBX"},  // a second one: none left
      {"", "RESCUE.CBX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    std::string chosen;
    int failure = FailureOf([&] {
      auto file = files().openNewByShortName(c.directory, names, chosen);
      file->write("kept");
      file->close();
    });
    if (c.directory.starts_with('/')) {
      EXPECT_EQ(failure, 58);
      continue;
    }
    EXPECT_EQ(failure, 0);
    EXPECT_EQ(chosen, c.chosen);
    std::string where = c.directory.empty() ? c.chosen : c.directory + "/" + c.chosen;
    EXPECT_EQ(read(where), "kept");
  }
  EXPECT_EQ(read("My Drawings/rescue.cbx"), "someone's");
  EXPECT_FALSE(fs::exists(dir_ + "/elsewhere/made-through-a-link"));
  EXPECT_EQ(FailureOf([&] {
              std::string chosen;
              files().openNewByShortName("no such directory", names, chosen);
            }),
            76);
}

TEST_F(DosFilesTest, BadNamesAndMissingPlacesFailWithTheirNumbers) {
  fs::create_directory(dir_ + "/draw");
  write("plain", "x");
  mkfifo((dir_ + "/pipe").c_str(), 0666);
  std::string deepDots;
  for (int i = 0; i < 2100; ++i) deepDots += ".\\";

  struct Case {
    std::string name;
    int input;   // failure on open for input
    int output;  // failure on open for output
  };
  const Case cases[] = {
      {"A*B", 64, 64},
      {"A?B", 64, 64},
      {"A\"B", 64, 64},
      {"A+B", 64, 64},
      {"A,B", 64, 64},
      {"A;B", 64, 64},
      {"A<B", 64, 64},
      {"A=B", 64, 64},
      {"A>B", 64, 64},
      {"A[B", 64, 64},
      {"A]B", 64, 64},
      {"A|B", 64, 64},
      {"\x01PIC", 64, 64},
      {"PIC\t", 64, 64},
      {":PIC.CBX", 64, 64},
      {"PI:C", 64, 64},
      {"1:PIC", 64, 64},
      {"A.B.C", 64, 64},
      {"X.Y.Z\\PIC", 64, 64},
      {"...", 64, 64},
      {"   ", 64, 64},
      {std::string(256, 'N'), 64, 64},
      {deepDots + "PLAIN", 64, 64},  // the host's length limit
      {"D:PIC.CBX", 68, 68},
      {"a:\\PIC", 68, 68},
      {"NODIR\\PIC.CBX", 76, 76},
      {"PLAIN\\PIC.CBX", 76, 76},
      {"MISSING.CBX", 53, 0},
      {"DRAW", 75, 75},
      {"C:\\", 75, 75},
      {"PIPE", 75, 75},  // a FIFO without a writer: refused, not waited on
      {"C:\\dev\\null", 75, 75},
      {"LPT1", 75, 0},  // the printer cannot be read
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf([&] { files().openForInput(c.name); }), c.input) << c.name.substr(0, 40);
    EXPECT_EQ(FailureOf([&] { files().openForOutput(c.name); }), c.output) << c.name.substr(0, 40);
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_fifo(dir_ + "/pipe"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"draw", "pipe", "plain", "printer.out"}));
}

TEST_F(DosFilesTest, SaveReplacesTheExistingCaseVariantKeepingItsMode) {
  write("pic.cbx", "old contents, longer than the new");
  fs::permissions(dir_ + "/pic.cbx",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  save("PIC.CBX", "new");
  EXPECT_EQ(entries(), (std::vector<std::string>{"pic.cbx"}));
  EXPECT_EQ(read("pic.cbx"), "new");
  EXPECT_EQ(fs::status(dir_ + "/pic.cbx").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  mode_t mask = umask(022);
  save("FRESH.CBX", "x");
  umask(mask);
  EXPECT_EQ(fs::status(dir_ + "/FRESH.CBX").permissions() & fs::perms::all,
            static_cast<fs::perms>(0644));
}

TEST_F(DosFilesTest, SaveThroughASymbolicLinkWritesTheFileItNames) {
  fs::create_directory(dir_ + "/real");
  write("real/target.cbx", "old");
  fs::create_symlink("real/target.cbx", dir_ + "/LINK.CBX");
  fs::create_symlink("real/new.cbx", dir_ + "/DANGLING.CBX");
  save("LINK.CBX", "through");
  save("DANGLING.CBX", "created");
  EXPECT_TRUE(fs::is_symlink(dir_ + "/LINK.CBX"));
  EXPECT_EQ(read("real/target.cbx"), "through");
  EXPECT_EQ(read("real/new.cbx"), "created");
}

TEST_F(DosFilesTest, AFailedOrAbandonedSaveLeavesTheOldFileAndNoLitter) {
  write("PIC.CBX", "precious");
  {
    auto stream = files().openForOutput("PIC.CBX");
    stream->write("half");
  }  // destroyed without close()
  EXPECT_EQ(read("PIC.CBX"), "precious");

  auto stream = files().openForOutput("PIC.CBX");
  {
    testing::FileSizeLimit full(10);
    stream->write("0123456");
    EXPECT_EQ(FailureOf([&] { stream->write("789abcdef"); }), 61);
  }
  stream->close();  // after a failure, closing discards instead of replacing
  EXPECT_EQ(read("PIC.CBX"), "precious");
  EXPECT_EQ(entries(), (std::vector<std::string>{"PIC.CBX"}));
}

TEST_F(DosFilesTest, ReadOnlyFileRefusesASave) {
  write("RO.CBX", "keep");
  fs::permissions(dir_ + "/RO.CBX", fs::perms::owner_read | fs::perms::group_read);
  // No write bit is the PC's read-only attribute: refused even for root.
  EXPECT_EQ(FailureOf([&] { save("RO.CBX", "lost"); }), 75);
  EXPECT_EQ(read("RO.CBX"), "keep");
}

TEST_F(DosFilesTest, UnwritableDirectoryRefusesASave) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  fs::create_directory(dir_ + "/locked");
  fs::permissions(dir_ + "/locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(FailureOf([&] { save("LOCKED\\NEW.CBX", "x"); }), 75);
}

TEST_F(DosFilesTest, PrinterIsLpt1InAnyCaseAndAppendsToAFile) {
  for (std::string name : {"LPT1", "lpt1.txt", "C:LPT1", "DRAW\\Lpt1.Prn"}) {
    auto stream = files().openForOutput(name);
    EXPECT_TRUE(stream->isDevice()) << name;
    stream->write(name + ";");
    stream->close();
  }
  EXPECT_EQ(read("printer.out"), "LPT1;lpt1.txt;C:LPT1;DRAW\\Lpt1.Prn;");
  EXPECT_FALSE(files().openForOutput("LPT2")->isDevice());
}

TEST_F(DosFilesTest, PrinterCommandReadsTheStreamOnItsInput) {
  std::string bytes;
  for (int i = 0; i < 200'000; ++i) bytes += static_cast<char>(i % 256);  // beyond a pipe's buffer
  auto stream = files("|cat > '" + dir_ + "/spooled'").openForOutput("LPT1");
  EXPECT_TRUE(stream->isDevice());
  stream->write(bytes);
  stream->close();
  EXPECT_EQ(read("spooled"), bytes);
}

TEST_F(DosFilesTest, PrinterFailures) {
  // A printer file named where it cannot be is the error it is, not a printer that is not ready.
  EXPECT_EQ(FailureOf([&] { files(dir_ + "/no/such/port").openForOutput("LPT1"); }), 76);
  EXPECT_EQ(FailureOf([&] { files(dir_).openForOutput("LPT1"); }), 75);
  EXPECT_EQ(FailureOf([&] { files(dir_ + "/").openForOutput("LPT1"); }), 75);
  EXPECT_EQ(FailureOf([&] {
              auto stream = files("|cat >/dev/null; exit 3").openForOutput("LPT1");
              stream->write("page");
              stream->close();
            }),
            25);
  // A command that ends before it has taken the whole page: the page is lost, and says so.
  for (const char* command : {"|true", "|dd bs=1 count=1 of=/dev/null 2>/dev/null"}) {
    EXPECT_EQ(FailureOf([&] {
                auto stream = files(command).openForOutput("LPT1");
                stream->write("page");
                stream->close();
              }),
              25)
        << command;
  }
  // A reader that has gone: the write fails (no SIGPIPE ends the program).
  EXPECT_EQ(FailureOf([&] {
              auto stream = files("|exec 0<&-").openForOutput("LPT1");
              for (int i = 0; i < 100; ++i) stream->write(std::string(65536, 'x'));
            }),
            25);
  EXPECT_EQ(FailureOf([&] {
              auto stream = files("/dev/full").openForOutput("LPT1");
              stream->write("page");
            }),
            27);
}

TEST_F(DosFilesTest, AnAbandonedPrintIsCancelledNotWaitedFor) {
  auto start = std::chrono::steady_clock::now();
  {
    auto stream = files("|sleep 100").openForOutput("LPT1");
    stream->write("page");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50));
}

// Runs `body` in a child process (for limits and identities the test process must keep) and
// returns its exit status.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(DosFilesTest, ASaveInProgressIsReadableByNobodyElse) {
  write("PIC.CBX", "old");
  fs::permissions(dir_ + "/PIC.CBX", static_cast<fs::perms>(0644));
  auto stream = files().openForOutput("PIC.CBX");
  stream->write("secret");
  std::vector<std::string> names = entries();
  ASSERT_EQ(names.size(), 2u);
  std::string temp = names[0] == "PIC.CBX" ? names[1] : names[0];
  EXPECT_EQ(fs::status(dir_ + "/" + temp).permissions() & fs::perms::all,
            static_cast<fs::perms>(0600));
  stream->close();
  EXPECT_EQ(fs::status(dir_ + "/PIC.CBX").permissions() & fs::perms::all,
            static_cast<fs::perms>(0644));
  EXPECT_EQ(read("PIC.CBX"), "secret");
}

// A link planted in a shared sticky directory (/tmp) by another user is not followed; one's own
// links, the directory owner's, and links in other directories are.
TEST_F(DosFilesTest, SymbolicLinksAreFollowedAsTheKernelsProtectedLinksRuleWould) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  constexpr uid_t kOther = 54321;
  struct Case {
    const char* name;
    fs::perms dirMode;
    uid_t dirOwner;
    uid_t linkOwner;
    int failure;
  };
  const Case cases[] = {
      {"STICKY1", static_cast<fs::perms>(01777), 0, kOther, 75},
      {"STICKY2", static_cast<fs::perms>(01777), 0, 0, 0},
      {"STICKY3", static_cast<fs::perms>(01777), kOther, kOther, 0},
      {"OPEN", static_cast<fs::perms>(0777), 0, kOther, 0},
      {"STICKYX", static_cast<fs::perms>(01755), 0, kOther, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string shared = dir_ + "/" + c.name;
    fs::create_directory(shared);
    fs::permissions(shared, c.dirMode);
    ASSERT_EQ(chown(shared.c_str(), c.dirOwner, 0), 0);
    std::string victim = std::string(c.name) + ".TXT";
    write(victim, "root only");
    fs::create_symlink(dir_ + "/" + victim, shared + "/PIC.CBX");
    ASSERT_EQ(lchown((shared + "/PIC.CBX").c_str(), c.linkOwner, 0), 0);
    EXPECT_EQ(FailureOf([&] { save(std::string(c.name) + "\\PIC.CBX", "planted"); }), c.failure);
    EXPECT_EQ(read(victim), c.failure ? "root only" : "planted");
    EXPECT_TRUE(fs::is_symlink(shared + "/PIC.CBX"));
  }
}

// The kernel's own protected-links rule switched off for the test's time, so that only the
// program's check can refuse a link; put back as it was afterwards.
class KernelLinkRuleOff {
 public:
  KernelLinkRuleOff() {
    std::ifstream(kSetting) >> saved_;
    if (saved_ != "0") {
      std::ofstream(kSetting) << "0\n";
      changed_ = true;
    }
    std::string now;
    std::ifstream(kSetting) >> now;
    off_ = now == "0";
  }
  ~KernelLinkRuleOff() {
    if (changed_) std::ofstream(kSetting) << saved_ << "\n";
  }
  bool off() const { return off_; }

 private:
  static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
  std::string saved_;
  bool changed_ = false;
  bool off_ = false;
};

TEST(ProtectedLinksRuleTest, FollowsOnlyTheFollowersOrTheDirectoryOwnersLinksInASharedDirectory) {
  constexpr unsigned kRoot = 0, kUser = 1000, kOther = 1001;
  struct Case {
    unsigned linkOwner, dirMode, dirOwner, follower;
    bool follows;
  };
  const Case cases[] = {
      {kOther, 01777, kRoot, kRoot, false},  // planted in /tmp
      {kOther, 01777, kRoot, kUser, false},
      {kUser, 01777, kRoot, kUser, true},    // the follower's own
      {kRoot, 01777, kRoot, kUser, true},    // the directory owner's
      {kOther, 01777, kOther, kRoot, true},  // the directory owner's
      {kOther, 01775, kRoot, kRoot, true},   // sticky, not world-writable
      {kOther, 00777, kRoot, kRoot, true},   // world-writable, not sticky
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayFollowLink(c.linkOwner, c.dirMode, c.dirOwner, c.follower), c.follows)
        << c.linkOwner << " " << std::oct << c.dirMode << " " << c.dirOwner << " " << c.follower;
  }
}

// Another user's link in a shared sticky directory is refused wherever the walk meets it: as the
// first, a middle or the last part of the name, inside the target of a link, in the directory the
// names start from; for a retrieve, a save, a save that must create (the rescue file) and a print
// to a file.
TEST_F(DosFilesTest, APlantedLinkIsRefusedAtEveryPlaceOfThePath) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  KernelLinkRuleOff kernelRule;
  if (!kernelRule.off()) GTEST_SKIP() << "the kernel's rule cannot be switched off here";
  constexpr uid_t kOther = 54321;
  fs::create_directory(dir_ + "/victim");
  fs::permissions(dir_ + "/victim", static_cast<fs::perms>(0700));
  write("victim/PIC.CBX", "root only");
  fs::create_directory(dir_ + "/shared");
  fs::permissions(dir_ + "/shared", static_cast<fs::perms>(01777));
  fs::create_symlink(dir_ + "/victim", dir_ + "/shared/SUB");
  fs::create_symlink(dir_ + "/victim/PIC.CBX", dir_ + "/shared/PIC.CBX");
  fs::create_symlink("shared/SUB", dir_ + "/OWN");                      // root's, through SUB
  fs::create_symlink(dir_ + "/shared/SUB/PIC.CBX", dir_ + "/ABS.CBX");  // the same, absolute
  auto plantedBy = [&](uid_t owner) {
    for (const char* link : {"/shared/SUB", "/shared/PIC.CBX"}) {
      ASSERT_EQ(lchown((dir_ + link).c_str(), owner, 0), 0);
    }
  };

  struct Case {
    std::string start;  // where names start, under the test's directory
    std::string name;
    std::string linuxPath;  // the same file as a Linux path from `start`, for the printer
    bool newFileThroughTheLink;
  };
  const Case cases[] = {
      {"", "SHARED\\SUB\\PIC.CBX", "shared/SUB/PIC.CBX", true},  // a middle part
      {"shared", "SUB\\PIC.CBX", "SUB/PIC.CBX", true},           // the first part
      {"", "SHARED\\PIC.CBX", "shared/PIC.CBX", false},          // the last part
      {"", "OWN\\PIC.CBX", "OWN/PIC.CBX", true},                 // inside a link's target
      {"", "ABS.CBX", "ABS.CBX", false},                         // inside an absolute target
      {"shared/SUB", "PIC.CBX", "PIC.CBX", true},                // where names start from
  };
  plantedBy(kOther);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + " " + c.name);
    std::string start = c.start.empty() ? dir_ : dir_ + "/" + c.start;
    DosFileSystem planted("/", start, start + "/" + c.linuxPath);
    EXPECT_EQ(FailureOf([&] { planted.openForInput(c.name); }), 75);
    EXPECT_EQ(FailureOf([&] { planted.openForOutput(c.name)->close(); }), 75);
    EXPECT_EQ(FailureOf([&] { planted.openNewForOutput(c.name)->close(); }), 75);
    std::string fresh = c.name.substr(0, c.name.size() - 7) + "NEW.CBX";
    if (c.newFileThroughTheLink) {
      EXPECT_EQ(FailureOf([&] { planted.openNewForOutput(fresh)->close(); }), 75) << fresh;
    }
    EXPECT_EQ(FailureOf([&] { planted.openForOutput("LPT1")->write("page"); }), 75);
  }
  EXPECT_EQ(read("victim/PIC.CBX"), "root only");
  std::vector<std::string> victims;
  for (const auto& e : fs::directory_iterator(dir_ + "/victim"))
    victims.push_back(e.path().filename());
  EXPECT_EQ(victims, std::vector<std::string>{"PIC.CBX"});

  // The same links made by the directory's owner lead where they point.
  plantedBy(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start + " " + c.name);
    DosFileSystem owned("/", c.start.empty() ? dir_ : dir_ + "/" + c.start, "");
    EXPECT_EQ(FailureOf([&] { EXPECT_EQ(ReadAll(*owned.openForInput(c.name)), "root only"); }), 0);
  }
}

// Owner, group and mode go over to the replacement; a user who cannot give the file back to its
// owner still keeps its group where the user belongs to it.
TEST_F(DosFilesTest, ReplacementKeepsOwnerGroupAndModeOrTheGroupAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "files of other owners need root";
  constexpr uid_t kOwner = 54321, kSaver = 54322;
  constexpr gid_t kGroup = 54323, kSaversOwnGroup = 54324;
  write("KEPT.CBX", "old");
  ASSERT_EQ(chown((dir_ + "/KEPT.CBX").c_str(), kOwner, kGroup), 0);
  fs::permissions(dir_ + "/KEPT.CBX", static_cast<fs::perms>(0640));
  save("KEPT.CBX", "new");
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/KEPT.CBX").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kOwner);
  EXPECT_EQ(st.st_gid, kGroup);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  write("SHARED.CBX", "old");
  ASSERT_EQ(chown((dir_ + "/SHARED.CBX").c_str(), kOwner, kGroup), 0);
  fs::permissions(dir_ + "/SHARED.CBX", static_cast<fs::perms>(0664));
  fs::permissions(dir_, static_cast<fs::perms>(0777));
  EXPECT_EQ(
      InChild([&] {
        if (setgroups(1, &kGroup) != 0 || setgid(kSaversOwnGroup) != 0 || setuid(kSaver) != 0) {
          return 90;
        }
        return FailureOf([&] { save("SHARED.CBX", "by a member"); });
      }),
      0);
  ASSERT_EQ(stat((dir_ + "/SHARED.CBX").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kSaver);
  EXPECT_EQ(st.st_gid, kGroup);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
  EXPECT_EQ(read("SHARED.CBX"), "by a member");
}

// The replacement is a new file: extended attributes (an ACL among them) are copied over, other
// hard links keep the old contents.
TEST_F(DosFilesTest, ReplacementCopiesExtendedAttributesAndLeavesOtherHardLinks) {
  write("PIC.CBX", "old");
  std::string path = dir_ + "/PIC.CBX";
  if (setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes on this file system";
  }
  fs::create_hard_link(path, dir_ + "/other.cbx");
  save("PIC.CBX", "new");
  char value[16] = {};
  EXPECT_EQ(getxattr(path.c_str(), "user.note", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
  EXPECT_EQ(read("PIC.CBX"), "new");
  EXPECT_EQ(read("other.cbx"), "old");
}

// The causes a test cannot bring about on demand (a full or failing disk, a read-only mount) map
// as the PC reports them.
TEST(ErrnoMappingTest, GivesThePcFailureNumbers) {
  struct Case {
    int err, open, transfer;
  } cases[] = {
      {ENOSPC, 61, 61},    {EDQUOT, 61, 61}, {EFBIG, 99, 61},  {EIO, 57, 57},     {EROFS, 70, 70},
      {ENOMEDIUM, 71, 71}, {EACCES, 75, 75}, {ENOENT, 53, 57}, {ENOTDIR, 76, 57}, {EINVAL, 99, 57},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenFailure(c.err, 99), c.open) << c.err;
    EXPECT_EQ(TransferFailure(c.err), c.transfer) << c.err;
  }
}

TEST_F(DosFilesTest, AFileSizeLimitIsAFullDiskNotTheEnd) {
  write("PIC.CBX", "precious");
  EXPECT_EQ(InChild([&] {
              rlimit limit{16, RLIM_INFINITY};
              setrlimit(RLIMIT_FSIZE, &limit);
              return FailureOf([&] { save("PIC.CBX", std::string(100, 'x')); });
            }),
            61);
  EXPECT_EQ(read("PIC.CBX"), "precious");
  EXPECT_EQ(entries(), (std::vector<std::string>{"PIC.CBX"}));
}

bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  std::size_t close = line.rfind(')');
  return close != std::string::npos && line.size() > close + 2 && line[close + 2] != 'Z';
}

pid_t PidIn(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(path);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    ::poll(nullptr, 0, 10);
  }
  return -1;
}

// Gone from the process table (reaped), or at least no longer running, within a few seconds.
bool EndsSoon(pid_t pid, bool reaped) {
  for (int i = 0; i < 500; ++i) {
    if (reaped ? kill(pid, 0) != 0 : !Running(pid)) return true;
    ::poll(nullptr, 0, 10);
  }
  return false;
}

TEST_F(DosFilesTest, APrintCommandIsOverOnceItTookEverythingAndIsReapedLater) {
  std::string pidFile = dir_ + "/command.pid";
  auto stream = files("|echo $$ > '" + pidFile + "'; cat >/dev/null; exec sleep 1000", {10'000, 50})
                    .openForOutput("LPT1");
  stream->write("page");
  stream->close();  // not waited for: sleep goes on
  pid_t command = PidIn(pidFile);
  ASSERT_GT(command, 0);
  EXPECT_TRUE(Running(command));
  kill(command, SIGKILL);
  EXPECT_TRUE(EndsSoon(command, true)) << "left a zombie";
}

// Commands that never read, and FIFOs without a reader or whose reader stops, time out as the
// printer would, and a command's whole process group ends.
TEST_F(DosFilesTest, APrinterThatTakesNothingTimesOut) {
  constexpr DeviceTimeouts kShort{300, 50};
  std::string pidFile = dir_ + "/helper.pid";
  auto stream =
      files("|sleep 1000 & echo $! > '" + pidFile + "'; sleep 1000", kShort).openForOutput("LPT1");
  stream->write("page");
  EXPECT_EQ(FailureOf([&] { stream->close(); }), 24);
  pid_t helper = PidIn(pidFile);
  ASSERT_GT(helper, 0);
  EXPECT_TRUE(EndsSoon(helper, false)) << "the command's group lives on";

  EXPECT_EQ(FailureOf([&] {
              auto s = files("|sleep 1000", kShort).openForOutput("LPT1");
              s->write(std::string(1 << 20, 'x'));
            }),
            24);

  std::string fifo = dir_ + "/lp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(FailureOf([&] { files(fifo, kShort).openForOutput("LPT1"); }), 24);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(FailureOf([&] {
              auto s = files(fifo, kShort).openForOutput("LPT1");
              s->write(std::string(1 << 20, 'x'));
            }),
            24);
  ::close(reader);
}

// A reader that takes the page a byte at a time makes progress all along, yet the page as a whole
// has a deadline: then the print is given up and the command's whole process group ends.
TEST_F(DosFilesTest, APrinterThatTakesThePageTooSlowlyTimesOut) {
  constexpr DeviceTimeouts kShortPage{10'000, 50, 300};
  std::string pidFile = dir_ + "/reader.pid";
  auto stream = files("|echo $$ > '" + pidFile +
                          "'; while dd bs=1 count=1 of=/dev/null 2>/dev/null; do sleep 0.01; done",
                      kShortPage)
                    .openForOutput("LPT1");
  stream->write(std::string(4096, 'x'));
  EXPECT_EQ(FailureOf([&] { stream->close(); }), 24);
  pid_t reader = PidIn(pidFile);
  ASSERT_GT(reader, 0);
  EXPECT_TRUE(EndsSoon(reader, false)) << "the command lives on";

  std::string fifo = dir_ + "/lp";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  std::atomic<bool> done = false;
  std::thread slow([&] {
    char byte;
    while (!done) {
      // Drained a byte at a time, slowly; what is read does not matter.
      [[maybe_unused]] ssize_t n = ::read(fd, &byte, 1);
      ::poll(nullptr, 0, 5);
    }
  });
  EXPECT_EQ(FailureOf([&] {
              auto s = files(fifo, kShortPage).openForOutput("LPT1");
              s->write(std::string(1 << 20, 'x'));
            }),
            24);
  done = true;
  slow.join();
  ::close(fd);
}

}  // namespace
}  // namespace celbox
