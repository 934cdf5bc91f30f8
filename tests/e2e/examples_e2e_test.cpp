// The example drawings that come with the program load from the command line as they are, each
// row of the file on its row of the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/cp437.h"
#include "support/pty_terminal.h"

namespace celbox::testing {
namespace {

namespace fs = std::filesystem;

TEST(ExamplesE2e, EveryExampleLoadsRowForRow) {
  int examples = 0;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(CELBOX_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".cbx") continue;  // the drawings' pictures beside them
    SCOPED_TRACE(entry.path().filename().string());
    ++examples;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string rows[21];
    std::string line;
    int count = 0;
    while (std::getline(bytes, line)) {
      ASSERT_LT(count, 21);
      ASSERT_TRUE(!line.empty() && line.back() == '\r') << "CR LF line ends";
      line.pop_back();
      for (char code : line) rows[count] += Cp437Utf8(static_cast<uint8_t>(code));
      ++count;
    }
    ASSERT_EQ(count, 21);

    PtyOptions options;
    options.arguments = {entry.path().string()};
    PtyTerminal t(options);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitForText(24, 1, "MOUSE: L=draw R=erase"));
    for (int row = 1; row <= 21; ++row) {
      EXPECT_TRUE(t.waitForText(row, 1, rows[row - 1], 1)) << "row " << row << "\n"
                                                           << t.screenText();
    }
  }
  EXPECT_GE(examples, 3);
}

}  // namespace
}  // namespace celbox::testing
