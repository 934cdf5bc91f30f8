// The File menu in a real pseudo-terminal: a drawing saved, cleared and retrieved again; a
// retrieve of a name that does not exist, which the program survives with the drawing kept.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "linux/unique_fd.h"
#include "support/file_bytes.h"
#include "support/pty_terminal.h"
#include "support/scratch_directory.h"

namespace celbox::testing {
namespace {

namespace fs = std::filesystem;

constexpr char32_t kMediumShade = U'\u2592';  // code 177, row 22 column 50 of the palette

class FilesE2e : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir_.empty()); }

  PtyOptions options() {
    PtyOptions o;
    o.workingDirectory = dir_;
    return o;
  }
  std::string read(const std::string& name) { return FileBytes(dir_ + "/" + name); }

  // Picks the medium shade and paints row 5 from column 10 to 20; the pointer then rests away.
  static void Draw(PtyTerminal& t) {
    t.move(10, 5);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  10   5 ")) << t.screenText();
    t.move(50, 22);
    t.click(50, 22);
    // The quoted current character shows that the click, not just the hover, was seen.
    ASSERT_TRUE(t.waitForText(24, 23, "ascii177 = \u2592  \"\u2592\"  50  22 ")) << t.screenText();
    t.drag(10, 5, 20, 5, 0);
    t.move(40, 10);
    ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, 20) == kMediumShade; })) << t.screenText();
  }
  static bool DrawingShown(PtyTerminal& t) {
    for (int column = 10; column <= 20; ++column) {
      if (t.codepoint(5, column) != kMediumShade) return false;
    }
    return t.codepoint(5, 9) == U' ' && t.codepoint(5, 21) == U' ';
  }
  // F5, a choice, and the name typed into the prompt's box.
  static void FileCommand(PtyTerminal& t, const std::string& choice, const std::string& name) {
    t.fkey(5);
    ASSERT_TRUE(t.waitForText(24, 23, "Save, Retrieve or Print? ")) << t.screenText();
    t.text(choice);
    ASSERT_TRUE(t.waitForText(23, 19, "filename: ")) << t.screenText();
    t.text(name);
    t.enter();
  }

  ScratchDirectory scratch_{"files"};
  const std::string dir_ = scratch_.path();
};

TEST_F(FilesE2e, SaveClearRetrieveBringsTheDrawingBack) {
  PtyTerminal t(options());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  t.fkey(10);  // the banner goes, so the drawing is all that is saved
  ASSERT_TRUE(t.waitFor([&] { return t.rowText(13).find_first_not_of(' ') == std::string::npos; }))
      << t.screenText();
  Draw(t);

  FileCommand(t, "s", "pic");
  ASSERT_TRUE(t.waitForText(24, 49, "F5file")) << t.screenText();  // the bar is back
  std::string expected;
  for (int row = 1; row <= 21; ++row) {
    if (row == 5) expected += std::string(9, ' ') + std::string(11, '\xB1');
    expected += "\r\n";
  }
  EXPECT_EQ(read("pic.CBX"), expected);

  t.fkey(10);
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, 10) == U' '; })) << t.screenText();

  FileCommand(t, "R", "pic");
  ASSERT_TRUE(t.waitFor([&] { return DrawingShown(t); })) << t.screenText();
  EXPECT_EQ(t.foreground(5, 10), 15);
  ASSERT_TRUE(t.waitForText(24, 49, "F5file")) << t.screenText();
}

TEST_F(FilesE2e, RetrieveOfAMissingNameKeepsTheDrawing) {
  PtyTerminal t(options());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  Draw(t);

  FileCommand(t, "r", "nosuch");
  ASSERT_TRUE(t.waitForText(15, 35, "  BAD FILE NAME  ")) << t.screenText();
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(15, 37) == U' '; }, 5)) << t.screenText();
  t.move(40, 10);
  ASSERT_TRUE(t.waitFor([&] { return DrawingShown(t); })) << t.screenText();
  EXPECT_FALSE(t.exited());

  // The menu works again afterwards.
  t.fkey(5);
  EXPECT_TRUE(t.waitForText(24, 23, "Save, Retrieve or Print? ")) << t.screenText();
}

// An art file whose SAUCE record sets the iCE flag shows bit 7 as a bright background on the
// terminal, nothing blinking; F10 starts a drawing of its own, in blink mode.
TEST_F(FilesE2e, AnIceFileShowsBrightBackgroundsUntilF10) {
  std::string picture = "\x1b[0;5;31;44mA\x1b[0;5;37;40m  ";
  std::string sauce = "SAUCE00" + std::string(75, ' ') + "20240101" + std::string(4, '\0') +
                      std::string("\x01\x01\x50\x00\x01\x00\x00\x00\x00\x00\x00\x01", 12) +
                      "IBM VGA" + std::string(15, '\0');
  std::ofstream(dir_ + "/HARBOUR.ANS", std::ios::binary) << picture + "\x1a" + sauce;
  PtyOptions o = options();
  o.arguments = {"HARBOUR.ANS"};
  PtyTerminal t(o);
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  ASSERT_TRUE(t.waitForText(1, 1, "A")) << t.screenText();
  EXPECT_EQ(t.foreground(1, 1), 4);
  EXPECT_EQ(t.background(1, 1), 9);
  EXPECT_FALSE(t.blink(1, 1));
  EXPECT_EQ(t.background(1, 2), 8);  // bright black

  t.fkey(10);
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(1, 1) == U' ' && t.background(1, 2) == 0; }))
      << t.screenText();
}

// The pointer is the inverted cell: a cell on black shows on grey.
bool PointerAt(const PtyTerminal& t, int column, int row) {
  return t.background(row, column) == 7;
}

// After a failure the program survives, the very first move shows the pointer again.
TEST_F(FilesE2e, ThePointerShowsAtTheFirstMoveAfterAFailedRetrieveOrSave) {
  PtyTerminal t(options());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  const struct {
    const char* choice;
    const char* name;
    const char* notice;
    int column;
  } cases[] = {{"r", "nosuch", "  BAD FILE NAME  ", 30},
               {"s", "nodir\\pic", "  Path not found  ", 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.move(c.column - 10, 10);
    ASSERT_TRUE(t.waitFor([&] { return PointerAt(t, c.column - 10, 10); })) << t.screenText();
    FileCommand(t, c.choice, c.name);
    ASSERT_TRUE(t.waitForText(15, 35, c.notice)) << t.screenText();
    ASSERT_TRUE(t.waitForText(24, 49, "F5file")) << t.screenText();  // drawing goes on
    t.move(c.column, 10);
    EXPECT_TRUE(t.waitFor([&] { return PointerAt(t, c.column, 10); })) << t.screenText();
  }
}

// Relative names start from the directory the program started in, held open: renamed while the
// program runs, it still takes the saves and the rescue file, not a directory that takes its old
// name meanwhile.
TEST_F(FilesE2e, TheStartDirectoryKeepsTheFilesWhenItIsRenamed) {
  for (bool save : {true, false}) {
    SCOPED_TRACE(save ? "a save" : "the rescue file");
    const std::string before = dir_ + "/work", after = dir_ + "/renamed";
    PtyOptions o = options();
    o.workingDirectory = before;
    fs::create_directory(before);
    PtyTerminal t(o);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
    Draw(t);
    fs::rename(before, after);
    fs::create_directory(before);  // another directory under the old name
    if (save) {
      FileCommand(t, "s", "PIC");
      ASSERT_TRUE(t.waitFor([&] { return fs::exists(after + "/PIC.CBX"); })) << t.screenText();
      EXPECT_TRUE(read("renamed/PIC.CBX").starts_with("\r\n\r\n\r\n\r\n         \xB1"));
    } else {
      t.signal(SIGTERM);
      EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
      EXPECT_TRUE(read("renamed/RESCUE.CBX").starts_with("\r\n\r\n\r\n\r\n         \xB1"));
    }
    EXPECT_TRUE(fs::is_empty(before));
    fs::remove_all(before);
    fs::remove_all(after);
  }
}

// The held directory also serves where its path is longer than the system takes in one piece:
// the file given is loaded, and saved back.
TEST_F(FilesE2e, AStartDirectoryWithAPathLongerThanTheSystemTakesServesAllTheSame) {
  const std::string part(200, 'd');
  UniqueFd deep(open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string path = dir_;
  while (path.size() <= PATH_MAX) {
    ASSERT_EQ(mkdirat(deep.get(), part.c_str(), 0700), 0);
    deep.reset(openat(deep.get(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(deep);
    path += "/" + part;
  }
  UniqueFd file(openat(deep.get(), "PIC.CBX", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  ASSERT_EQ(::write(file.get(), "deep\r\n", 6), 6);
  file.reset();
  PtyOptions o = options();
  o.workingDirectory = path;
  o.arguments = {"pic"};
  PtyTerminal t(o);
  ASSERT_TRUE(t.waitForText(1, 1, "deep")) << t.screenText();
  Draw(t);
  FileCommand(t, "s", "");
  struct stat st {};
  ASSERT_TRUE(t.waitFor([&] {
    return fstatat(deep.get(), "PIC.CBX", &st, 0) == 0 && st.st_size > 6;
  })) << t.screenText();
  char saved[16] = {};
  file.reset(openat(deep.get(), "PIC.CBX", O_RDONLY | O_CLOEXEC));
  ASSERT_GT(::read(file.get(), saved, sizeof saved - 1), 0);
  EXPECT_EQ(std::string(saved, 6), "deep\r\n");
  EXPECT_EQ(std::string(saved + 6, 4), "\r\n\r\n");
}

}  // namespace
}  // namespace celbox::testing
