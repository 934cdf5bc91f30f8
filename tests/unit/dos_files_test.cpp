#include "host/dos_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/failure.h"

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
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "celbox-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::all, ignored);
    fs::remove_all(dir_, ignored);
  }

  DosFileSystem files(const std::string& printer = "") {
    return DosFileSystem("/", dir_, printer.empty() ? dir_ + "/printer.out" : printer);
  }
  void write(const std::string& relative, const std::string& bytes) {
    std::ofstream(dir_ + "/" + relative, std::ios::binary) << bytes;
  }
  std::string read(const std::string& relative) {
    std::ifstream in(dir_ + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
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

  std::string dir_;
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf([&] { EXPECT_EQ(readDos(c.name), c.content) << c.name; }), 0) << c.name;
  }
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

  DosFileSystem full = files();
  full.limitDiskRoomForTesting(10);
  auto stream = full.openForOutput("PIC.CBX");
  stream->write("0123456");
  EXPECT_EQ(FailureOf([&] { stream->write("789abcdef"); }), 61);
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
  EXPECT_EQ(FailureOf([&] { files(dir_ + "/no/such/port").openForOutput("LPT1"); }), 24);
  EXPECT_EQ(FailureOf([&] {
              auto stream = files("|cat >/dev/null; exit 3").openForOutput("LPT1");
              stream->write("page");
              stream->close();
            }),
            25);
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

}  // namespace
}  // namespace celbox
