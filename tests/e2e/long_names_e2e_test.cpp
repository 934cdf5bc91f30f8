// Linux names that are no DOS short names, met as users meet them: on the command line and at the
// file prompt, through their short aliases.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/file_bytes.h"
#include "support/pty_terminal.h"
#include "support/scratch_directory.h"

namespace celbox::testing {
namespace {

namespace fs = std::filesystem;

class LongNamesE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    write("sunset-2026.cbx", "first\r\n");
    write("sunset-2027.cbx", "second\r\n");
  }

  PtyOptions options(std::vector<std::string> arguments = {}) {
    PtyOptions o;
    o.workingDirectory = dir_;
    o.arguments = std::move(arguments);
    return o;
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) { return FileBytes(dir_ + "/" + name); }
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Types an "x" at row 2, column 1 through text mode, so the drawing differs from the file's.
  static void Edit(PtyTerminal& t) {
    t.move(1, 2);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"   1   2 ")) << t.screenText();
    t.alt('t');
    ASSERT_TRUE(t.waitFor([&] { return t.cursorVisible(); })) << t.screenText();
    t.text("x");
    ASSERT_TRUE(t.waitFor([&] { return t.codepoint(2, 1) == U'x'; })) << t.screenText();
    t.esc();
    ASSERT_TRUE(t.waitFor([&] { return !t.cursorVisible(); })) << t.screenText();
    ASSERT_TRUE(t.waitFor([&] { return t.codepoint(2, 1) == U'x'; })) << t.screenText();
  }
  // F5, a choice, then the name typed into the prompt's box (none: the name offered).
  static void FileCommand(PtyTerminal& t, const std::string& choice, const std::string& name,
                          const std::string& offered = "") {
    t.fkey(5);
    ASSERT_TRUE(t.waitForText(24, 23, "Save, Retrieve or Print? ")) << t.screenText();
    t.text(choice);
    ASSERT_TRUE(t.waitForText(23, 19, "filename: ")) << t.screenText();
    if (!offered.empty()) {
      ASSERT_TRUE(t.waitForText(23, 29, offered)) << t.screenText();
    }
    t.text(name);
    t.enter();
    ASSERT_TRUE(t.waitForText(24, 49, "F5file")) << t.screenText();  // the bar is back
  }
  static std::string Drawing(const std::string& row1, const std::string& row2) {
    std::string bytes = row1 + "\r\n" + row2 + "\r\n";
    for (int row = 3; row <= 21; ++row) bytes += "\r\n";
    return bytes;
  }

  celbox::testing::ScratchDirectory scratch_{"long"};
  const std::string dir_ = scratch_.path();
};

TEST_F(LongNamesE2e, ALongNameOnTheCommandLineIsLoadedAndSavedBackThroughItsAlias) {
  PtyTerminal t(options({"sunset-2027.cbx"}));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(1, 1, "second")) << t.screenText();
  Edit(t);
  FileCommand(t, "s", "", "SUNSET~2.CBX");  // Enter takes the alias offered
  EXPECT_EQ(read("sunset-2027.cbx"), Drawing("second", "x"));
  EXPECT_EQ(read("sunset-2026.cbx"), "first\r\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"sunset-2026.cbx", "sunset-2027.cbx"}));
}

// A long name of a file still to be made: the save prompt offers its alias, and Enter makes the
// file under the long name given.
TEST_F(LongNamesE2e, ANewLongNameOnTheCommandLineIsMadeByTheFirstSave) {
  PtyTerminal t(options({"sunset-2028.cbx"}));
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  Edit(t);
  FileCommand(t, "s", "", "SUNSET~3.CBX");
  EXPECT_TRUE(read("sunset-2028.cbx").starts_with("\r\nx\r\n"));
  EXPECT_EQ(entries(), (std::vector<std::string>{"sunset-2026.cbx", "sunset-2027.cbx",
                                                 "sunset-2028.cbx"}));
}

TEST_F(LongNamesE2e, AnAliasTypedAtThePromptRetrievesAndSavesTheLongNamedFile) {
  PtyTerminal t(options());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  FileCommand(t, "r", "sunset~1.cbx");
  ASSERT_TRUE(t.waitForText(1, 1, "first ")) << t.screenText();
  Edit(t);
  FileCommand(t, "s", "SUNSET~1.CBX");
  EXPECT_EQ(read("sunset-2026.cbx"), Drawing("first", "x"));
  // A name that is new is created as typed.
  FileCommand(t, "s", "SUNSET~3.CBX");
  EXPECT_EQ(read("SUNSET~3.CBX"), Drawing("first", "x"));
}

TEST_F(LongNamesE2e, TheAliasOfAFileThatHasGoneIsAMissingFile) {
  PtyTerminal t(options());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  fs::remove(dir_ + "/sunset-2027.cbx");
  t.fkey(5);
  ASSERT_TRUE(t.waitForText(24, 23, "Save, Retrieve or Print? ")) << t.screenText();
  t.text("r");
  ASSERT_TRUE(t.waitForText(23, 19, "filename: ")) << t.screenText();
  t.text("SUNSET~2.CBX");
  t.enter();
  ASSERT_TRUE(t.waitForText(15, 35, "  BAD FILE NAME  ")) << t.screenText();
}

// A name that is no text (a byte that is not UTF-8, as in old art packs) or that holds a control
// character is the Linux file as given: it is loaded, the prompt offers its alias, and Enter saves
// back into it; --cat reads it too. So does a short name with a letter beyond ASCII.
TEST_F(LongNamesE2e, ANameOfAnyBytesOnTheCommandLineIsTheFileGiven) {
  struct Case {
    std::string name;
    std::string alias;
  };
  const Case cases[] = {
      {"caf\xE9.cbx", "CAF_~1.CBX"},
      {"a\x1B" "b.cbx", "A_B~1.CBX"},
      {"caf\xC3\xA9.cbx", "CAF\xC3\xA9.CBX"},  // a..z alone are upper-cased
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alias);
    write(c.name, "given\r\n");
    PtyTerminal cat(options({"--cat", c.name}));
    EXPECT_EQ(cat.waitExit(), 0);
    cat.settle();
    EXPECT_TRUE(cat.waitForText(1, 1, "given")) << cat.screenText();
    PtyTerminal t(options({c.name}));
    ASSERT_TRUE(t.waitForText(1, 1, "given")) << t.screenText();
    Edit(t);
    FileCommand(t, "s", "", c.alias);
    EXPECT_EQ(read(c.name), Drawing("given", "x"));
    EXPECT_EQ(entries().size(), 3u) << ::testing::PrintToString(entries());
    fs::remove(dir_ + "/" + c.name);
  }
}

// --cat reads any Linux path, long names and all.
TEST_F(LongNamesE2e, CatTakesAnyLinuxPath) {
  fs::create_directory(dir_ + "/My Drawings");
  write("My Drawings/a+b.draft.cbx", "deep\r\n");
  for (const std::string& path :
       {dir_ + "/My Drawings/a+b.draft.cbx", std::string("My Drawings/a+b.draft.cbx")}) {
    PtyTerminal t(options({"--cat", path}));
    ASSERT_TRUE(t.started());
    EXPECT_EQ(t.waitExit(), 0) << path;
    t.settle();
    EXPECT_TRUE(t.waitForText(1, 1, "deep")) << path << "\n" << t.screenText();
  }
}

}  // namespace
}  // namespace celbox::testing
