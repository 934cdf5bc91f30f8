// celbox --sauce-set, --sauce-strip and --check as a user runs them on files of their own.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/sauce.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace celbox {
namespace {

using testing::FileBytes;

class SauceCommandsE2E : public ::testing::Test {
 protected:
  struct Run {
    int status;
    std::string out, err;
  };
  Run Celbox(const std::string& arguments) {
    std::string errPath = dir_ + "stderr";
    std::string command =
        "cd '" + dir_ + "' && '" CELBOX_BINARY "' " + arguments + " 2>'" + errPath + "'";
    Run run;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = FileBytes(errPath);
    return run;
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) { return FileBytes(dir_ + name); }

  celbox::testing::ScratchDirectory scratch_{"sauce"};
  const std::string dir_ = scratch_.path() + "/";
};

const std::string kArt = "\x1b[1;31mred\x1b[0m\r\nrow two\r\n";

TEST_F(SauceCommandsE2E, SetWritesTheFieldsAndLeavesThePictureAndTheMode) {
  Write("art.ans", kArt);
  chmod((dir_ + "art.ans").c_str(), 0640);
  Run run = Celbox("--sauce-set 'title=Caf\xc3\xa9' author=Me 'comments=one\ntwo' art.ans");
  EXPECT_EQ(run.status, 0) << run.err;
  std::string file = Read("art.ans");
  ASSERT_TRUE(file.starts_with(kArt + "\x1a"));
  std::size_t taken = 0;
  std::optional<SauceRecord> record = ParseSauce(file, &taken);
  ASSERT_TRUE(record);
  EXPECT_EQ(file.size(), kArt.size() + 1 + taken);
  EXPECT_EQ(record->title, "Caf\x82");
  EXPECT_EQ(record->author, "Me");
  EXPECT_EQ(record->comments, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(record->fileSize, kArt.size());
  EXPECT_EQ(record->fileType, 1);  // ANSI
  struct stat st;
  ASSERT_EQ(stat((dir_ + "art.ans").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A second edit keeps the rest of the record and the picture's bytes.
  EXPECT_EQ(Celbox("--sauce-set group=Us art.ans").status, 0);
  std::string again = Read("art.ans");
  record = ParseSauce(again);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, "Caf\x82");
  EXPECT_EQ(record->group, "Us");
  EXPECT_TRUE(again.starts_with(kArt + "\x1a"));
  EXPECT_EQ(Celbox("--check art.ans").out, "");

  EXPECT_EQ(Celbox("--sauce-strip art.ans").status, 0);
  EXPECT_EQ(Read("art.ans"), kArt);
  Run none = Celbox("--sauce-strip art.ans");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("has no SAUCE record"), std::string::npos);
}

TEST_F(SauceCommandsE2E, RefusedValuesAndFilesChangeNothing) {
  Write("art.ans", kArt);
  struct Case {
    std::string arguments;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"--sauce-set 'title=\xe2\x86\x92' art.ans", 2, "U+2192"},
      {"--sauce-set title=" + std::string(36, 'x') + " art.ans", 2, "at most 35"},
      {"--sauce-set date=tomorrow art.ans", 2, "CCYYMMDD"},
      {"--sauce-set colour=red art.ans", 2, "unknown SAUCE field"},
      {"--sauce-set art.ans", 2, "needs FIELD=VALUE"},
      {"--sauce-set title=x missing.ans", 1, "File not found"},
      {"--sauce-set title=x .", 1, "access error"},
      {"--sauce-strip", 2, "requires a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Run run = Celbox(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(Read("art.ans"), kArt);
  }
  // A file the user may not write is left as it was.
  chmod((dir_ + "art.ans").c_str(), 0444);
  Run readOnly = Celbox("--sauce-set title=x art.ans");
  EXPECT_EQ(readOnly.status, 1);
  EXPECT_EQ(Read("art.ans"), kArt);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            2);  // the file and the error output, no temporary file left
}

TEST_F(SauceCommandsE2E, CheckReportsALineAFindingWithItsStatus) {
  SauceRecord record;
  record.fileSize = static_cast<uint32_t>(kArt.size() + 1);  // counts the end mark
  record.title = "Caf\xc3\xa9";
  Write("off.ans", kArt + "\x1a" + EncodeSauce(record));
  Write("clean.ans", kArt);
  Write("odd.bin", std::string(321, 'a'));
  Run clean = Celbox("--check clean.ans");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "");
  Run run = Celbox("--check clean.ans off.ans odd.bin");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "off.ans: SAUCE FileSize: says 26, the bytes before the record are 25\n"
            "off.ans: SAUCE Title: holds UTF-8 (\"Café\" reads as \"Caf├⌐\" in code page 437)\n"
            "odd.bin: BIN rows: 321 bytes are not whole rows of 160 columns (320 bytes a row)\n");
  Run missing = Celbox("--check off.ans missing.ans");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.ans"), std::string::npos);
}

}  // namespace
}  // namespace celbox
