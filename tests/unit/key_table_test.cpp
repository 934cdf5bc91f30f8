// The key table: each binding once, the Alt keys a terminal must know, and every key the user
// is told of also in the README and the manual page.
#include "control/key_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace celbox {
namespace {

TEST(KeyTable, EachBindingHasOneRowAndDefinedKeysTheirOwnRange) {
  std::set<int> seen;
  for (const KeyRow& row : KeyRows()) {
    EXPECT_TRUE(seen.insert(row.binding).second) << "binding " << row.binding << " twice";
    // Bindings 15..29 and those past F11 and F12 are the ones a key is defined for; the others
    // have a fixed key.
    EXPECT_EQ(row.defined.has_value(),
              (row.binding >= 15 && row.binding <= 29) ||
                  (row.binding >= 32 && row.binding <= HotKeyTable::kBindings))
        << "binding " << row.binding;
    EXPECT_NE(row.run, nullptr) << "binding " << row.binding;
    EXPECT_EQ(row.name.empty(), row.summary.empty()) << "binding " << row.binding;
  }
}

// The terminal tells Esc typed quickly from an Alt key by this list: B, C, M, T, F, L, R, E, H, S.
TEST(KeyTable, TheAltKeysAreThoseWithAltHeldAlone) {
  EXPECT_EQ(AltHotKeyScans(),
            (std::vector<uint8_t>{0x30, 0x2E, 0x32, 0x14, 0x21, 0x26, 0x13, 0x12, 0x23, 0x1F}));
}

// The second help page has rows 3..16 for its lines: a line beyond them would be lost.
TEST(KeyTable, TheSecondHelpPageHoldsEveryLineWithinTheScreen) {
  EXPECT_LE(MorePageLines().size(), 14u);
  for (std::string_view line : MorePageLines()) EXPECT_LE(line.size(), 80u) << line;
  for (std::string_view line : HelpPageKeyLines()) EXPECT_LE(line.size(), 80u) << line;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(KeyTable, EveryKeyOfHelpIsInTheReadmeAndTheManualPage) {
  const std::string readme = FileText(CELBOX_SOURCE_DIR "/README.md");
  const std::string manual = FileText(CELBOX_SOURCE_DIR "/doc/celbox.1");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  const std::string table = readme.substr(readme.find("## Keys and mouse"));
  const std::string keys = manual.substr(manual.find(".SH KEYS"));
  std::vector<std::string_view> names;
  for (const KeyRow& row : KeyRows()) names.push_back(row.name);
  for (const InputRow& row : InputRows()) names.push_back(row.name);
  for (std::string_view name : names) {
    if (name.empty()) continue;
    std::string roff;  // as the manual page spells it: Alt\-B
    for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(table.find(name), std::string::npos) << name;
    EXPECT_NE(keys.find(roff), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace celbox
