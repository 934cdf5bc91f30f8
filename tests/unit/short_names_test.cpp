#include "linux/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/cp437.h"

namespace celbox {
namespace {

using Aliases = std::vector<std::pair<std::string, std::string>>;

TEST(ShortNamesTest, TellsTheNamesThatCanBeTypedAsTheyAre) {
  struct Case {
    const char* name;
    bool isShort;
  };
  const Case cases[] = {
      {"PIC.CBX", true},
      {"pic.cbx", true},  // either case, or both
      {"Sunset.Ans", true},
      {"12345678.123", true},
      {"README", true},
      {"caf\xC3\xA9.cbx", true},  // code page 437 letters
      {"SUNSET~1.ANS", true},
      {"sunset-2026.ans", false},  // too long
      {"123456789", false},
      {"PIC.CBXX", false},
      {"a.b.c", false},  // two dots
      {"my pic.cbx", false},
      {"PIC.", false},
      {".profile", false},
      {"a+b.cbx", false},
      {"\xE6\x97\xA5.cbx", false},  // a character code page 437 lacks
      {"\xFF.cbx", false},          // no UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(IsShortName(c.name), c.isShort) << c.name;
}

TEST(ShortNamesTest, FoldsTheCaseOfTheLettersTheCodePageHasInBothCases) {
  EXPECT_EQ(FoldedName("Pic.cbx"), FoldedName("PIC.CBX"));
  EXPECT_EQ(FoldedName("caf\xC3\xA9"), FoldedName("CAF\xC3\x89"));            // é and É
  EXPECT_EQ(FoldedName("\xC3\xBC\xC3\xB1"), FoldedName("\xC3\x9C\xC3\x91"));  // üñ and ÜÑ
  EXPECT_EQ(FoldedName("\xC3\xA6\xC3\xA5"), FoldedName("\xC3\x86\xC3\x85"));  // æå and ÆÅ
  // No capital in the code page: only itself, not the plain letter.
  EXPECT_NE(FoldedName("\xC3\xA0"), FoldedName("A"));  // à
  EXPECT_NE(FoldedName("caf\xC3\xA9"), FoldedName("CAFE"));
  EXPECT_NE(FoldedName("\xFF"), FoldedName("\xC3\xBF"));  // a stray byte is not ÿ
}

// The aliases are compared as they are made, without reading their text back: each character an
// alias may hold (a capital of the code page, or any other code above the blank but 127) reads
// back as itself and folds to itself.
TEST(ShortNamesTest, EveryCharacterOfAnAliasReadsBackAsItselfFolded) {
  for (int code = 33; code < 256; ++code) {
    if (code == 127) continue;
    uint8_t capital = Cp437Upper(static_cast<uint8_t>(code));
    EXPECT_EQ(FoldedName(Cp437Utf8(capital)), std::u32string(1, capital)) << code;
  }
}

TEST(ShortNamesTest, AliasesCountTheNamesThatShareTheirStartInByteOrder) {
  const Aliases want = {
      {"sunset-2026.ans", "SUNSET~1.ANS"},
      {"sunset-2027.ans", "SUNSET~2.ANS"},
      {"sunset.draft.ans", "SUNSET~3.ANS"},
  };
  // Whatever order the directory lists them in, and beside the short names it has.
  EXPECT_EQ(ShortAliases({"sunset.draft.ans", "PIC.CBX", "sunset-2027.ans", "sunset-2026.ans"}),
            want);
  EXPECT_EQ(ShortAliases({"sunset-2026.ans", "sunset.draft.ans", "sunset-2027.ans"}), want);
}

TEST(ShortNamesTest, AliasesAreMadeOfTheUsableCharacters) {
  const Aliases want = {
      {".profile", "PROFIL~1"},             // a leading dot starts no extension
      {"My Drawing.jpeg", "MYDRAW~1.JPE"},  // blanks left out, three of the extension
      {"a+b=c.cbx", "A_B_C~1.CBX"},         // what DOS names forbid as "_"
      {"caf\xC3\xA9 au lait.cbx",
       "CAF\xC3\x89"
       "AU~1.CBX"},                                  // é as its capital
      {"x.y.z", "XY~1.Z"},                           // the last dot starts the extension
      {"\xE6\x97\xA5\xE6\x9C\xAC.ans", "__~1.ANS"},  // characters the code page lacks
      {"caf\xE9.cbx", "CAF_~1.CBX"},  // a byte that breaks off a character leaves the dot
      {"ab\xF0\x9F", "AB__~1"},      // a character cut off at the end: each byte a "_"
  };
  std::vector<std::string> names;
  for (const auto& [name, alias] : want) names.push_back(name);
  Aliases got = ShortAliases(names);
  std::sort(got.begin(), got.end());
  Aliases sorted = want;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(got, sorted);
}

TEST(ShortNamesTest, AnAliasSkipsTheShortNamesTakenAndShortensItsStartAsItsNumberGrows) {
  std::vector<std::string> names = {"SUNSET~1.ANS", "sunset~2.ans"};
  for (int i = 0; i < 10; ++i) names.push_back("sunset-long-" + std::to_string(i) + ".ans");
  Aliases got = ShortAliases(names);
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0], (std::pair<std::string, std::string>{"sunset-long-0.ans", "SUNSET~3.ANS"}));
  EXPECT_EQ(got[6].second, "SUNSET~9.ANS");
  EXPECT_EQ(got[7].second, "SUNSE~10.ANS");
  EXPECT_EQ(got[9].second, "SUNSE~12.ANS");
}

TEST(ShortNamesTest, AliasesGivenOutAreKeptForTheNamesStillThere) {
  const Aliases kept = {{"sunset-2027.ans", "SUNSET~1.ANS"}, {"gone-long-name", "GONELO~1"}};
  EXPECT_EQ(ShortAliases({"sunset-2026.ans", "sunset-2027.ans"}, kept),
            (Aliases{{"sunset-2026.ans", "SUNSET~2.ANS"}, {"sunset-2027.ans", "SUNSET~1.ANS"}}));
  // A short name of the directory that has come to be the alias takes it over.
  EXPECT_EQ(ShortAliases({"SUNSET~1.ANS", "sunset-2027.ans"}, kept),
            (Aliases{{"sunset-2027.ans", "SUNSET~2.ANS"}}));
}

// The aliases as they were first made, name by name, each number tried from 1: what the one pass
// over a directory must give exactly. For names of ASCII letters, digits, "-", blanks and dots.
Aliases AliasesNameByName(std::vector<std::string> names, const Aliases& kept) {
  auto upper = [](std::string part, std::size_t most) {
    std::string out;
    for (char c : part) {
      if (out.size() < most && c != ' ' && c != '.') {
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      }
    }
    return out;
  };
  std::sort(names.begin(), names.end());
  std::set<std::string> taken;
  for (const std::string& name : names) {
    if (IsShortName(name)) {
      std::string folded = name;
      for (char& c : folded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      taken.insert(folded);
    }
  }
  Aliases out;
  std::set<std::string> done;
  for (const auto& [name, alias] : kept) {
    if (!IsShortName(name) && std::binary_search(names.begin(), names.end(), name) &&
        taken.insert(alias).second) {
      out.emplace_back(name, alias);
      done.insert(name);
    }
  }
  for (const std::string& name : names) {
    if (IsShortName(name) || done.count(name) != 0) continue;
    std::size_t dot = name.rfind('.');
    std::string base = upper(name.substr(0, dot), 8);
    std::string extension = dot == std::string::npos ? "" : upper(name.substr(dot + 1), 3);
    for (unsigned number = 1;; ++number) {
      std::string tail = "~" + std::to_string(number);
      std::string alias = base.substr(0, std::min<std::size_t>(6, 8 - tail.size())) + tail;
      if (!extension.empty()) alias += "." + extension;
      if (taken.insert(alias).second) {
        out.emplace_back(name, alias);
        break;
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A directory of many names on a few stems: numbers past 9, 99 and 999, stems that share their
// first six characters but not their eighth, short names and kept aliases that take numbers on
// the way, and a stem shorter than six characters.
TEST(ShortNamesTest, ADirectoryOfManyNamesOnOneStemGetsTheAliasesNameByNameCountingGives) {
  std::vector<std::string> names;
  for (int i = 1; i <= 1005; ++i) names.push_back("sunset-drawing-" + std::to_string(i) + ".ans");
  for (int i = 1; i <= 40; ++i) names.push_back("sunsetxy-" + std::to_string(i) + ".ans");
  for (int i = 1; i <= 15; ++i) names.push_back("sunset-" + std::to_string(i) + "-x.txt");
  for (int i = 1; i <= 12; ++i) names.push_back("ab-" + std::to_string(i) + "-long.cbx");
  // A start of five, whose aliases count in a group of their own beside the ones of ten and more.
  for (const char* fifth : {"sun se.ans", "sun.se.ans", "s u n s e.ans"}) names.push_back(fifth);
  for (const char* taken : {"SUNSET~4.ANS", "sunse~11.ans", "SUNS~100.ANS", "SUN~1003.ANS",
                            "AB~10.CBX", "sunset~2.txt", "SUNSE~1.ANS"}) {
    names.push_back(taken);
  }
  const Aliases kept = {{"sunset-drawing-77.ans", "SUNSET~1.ANS"},
                        {"sunsetxy-3.ans", "SUNSE~12.ANS"},
                        {"ab-5-long.cbx", "AB-5-L~3.CBX"},
                        {"gone-long-name.ans", "GONE-L~1.ANS"}};
  Aliases want = AliasesNameByName(names, kept);
  EXPECT_EQ(ShortAliases(names, kept), want);
  // The order the directory lists them in changes nothing.
  std::reverse(names.begin(), names.end());
  EXPECT_EQ(ShortAliases(names, kept), want);
  // The figures above are reached: the count of the stem's last name has four digits.
  ASSERT_FALSE(want.empty());
  EXPECT_NE(std::find_if(want.begin(), want.end(),
                         [](const auto& entry) { return entry.second == "SUN~1009.ANS"; }),
            want.end());
}

}  // namespace
}  // namespace celbox
