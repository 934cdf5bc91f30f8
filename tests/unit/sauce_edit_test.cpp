// Setting and removing a file's SAUCE record, and the checker of what makes other programs show
// an art file wrong, on files the tests make.
#include "art/sauce_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "art/art_check.h"
#include "art/art_image.h"
#include "art/binary_text.h"
#include "art/xbin.h"
#include "support/art_fixtures.h"

namespace celbox {
namespace {

using namespace fixtures;

TEST(SauceEdit, FieldsTakeUtf8AsCodePage437OrSayWhyNot) {
  struct Case {
    std::string assignment;
    std::string error;  // part of it; empty when it is taken
  };
  const Case cases[] = {
      {"title=Caf\xc3\xa9 \xe2\x96\x91", ""},  // é and ░ have twins
      {"TITLE=x", ""},
      {"author=" + std::string(20, 'a'), ""},
      {"author=" + std::string(21, 'a'), "21 characters long, at most 20"},
      {"group=\xe2\x86\x92", "U+2192"},
      {"title=a\tb", "control character"},
      {"title=\xc3", "not UTF-8"},
      {"date=20270105", ""},
      {"date=2027015", "not CCYYMMDD"},
      {"date=20271305", "not CCYYMMDD"},
      {"comments=one\ntwo", ""},
      {"comments=" + std::string(65, 'c'), "comment line 1 is 65 characters long"},
      {"colour=red", "unknown SAUCE field 'colour'"},
      {"title", "not FIELD=VALUE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assignment);
    SauceRecord record;
    std::string error = SetSauceField(record, c.assignment);
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(record, SauceRecord{});  // nothing set by a refused value
    }
  }
  SauceRecord record;
  ASSERT_EQ(SetSauceField(record, "title=Caf\xc3\xa9 \xe2\x96\x91"), "");
  EXPECT_EQ(record.title, "Caf\x82 \xb0");
  ASSERT_EQ(SetSauceField(record, "comments=one\ntwo"), "");
  EXPECT_EQ(record.comments, (std::vector<std::string>{"one", "two"}));
  ASSERT_EQ(SetSauceField(record, "comments="), "");
  EXPECT_TRUE(record.comments.empty());
}

TEST(SauceEdit, RecordsReplacedAndRemovedLeaveThePictureBytes) {
  SauceRecord record;
  record.title = "New";
  record.comments = {"a comment"};
  // A binary picture may end on 26, and a text's end mark is the record's.
  struct Case {
    const char* name;
    std::string file;
    std::string art;
  };
  std::string bin = Pairs({{'a', 0x1A}});
  const Case cases[] = {
      {"text without a record", "hello\r\n\x1a", "hello\r\n"},
      {"text with a record", WithSauce("hello\r\n", 1, 1), "hello\r\n"},
      {"BIN ending on 26, counted", WithSauce(bin, kSauceBinaryText, 1), bin},
      {"XBin without a record", XBinHeader(1, 1, 16, 0) + bin, XBinHeader(1, 1, 16, 0) + bin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string with = WithSauce(c.file, record);
    ArtBytes split = SplitSauce(with);
    EXPECT_EQ(split.art, c.art);
    ASSERT_TRUE(split.sauce);
    EXPECT_EQ(split.sauce->title, "New");
    EXPECT_EQ(split.sauce->fileSize, c.art.size());
    EXPECT_EQ(WithoutSauce(with), c.art);
    EXPECT_TRUE(CheckArtFile("ART", with).empty() || std::string(c.name).starts_with("XBin"));
  }
}

TEST(SauceEdit, ANewRecordDescribesTheFile) {
  struct Case {
    const char* name;
    std::string file;
    uint8_t dataType, fileType;
    uint16_t width, lines;
  };
  const Case cases[] = {
      {"ART.ANS", "\x1b[31mred\r\nrow 2\r\n", 1, 1, 80, 2},
      {"NOTE.TXT", "one\r\ntwo\r\nthree", 1, 0, 80, 3},
      {"ART.XB", XBinHeader(7, 3, 16, 0) + Pairs(Pattern(7, 3).cells), kSauceXBin, 0, 7, 3},
      {"ART.BIN", Pairs(Pattern(160, 2).cells), kSauceBinaryText, 80, 0, 0},
      {"ART.PCB", "@X1Fhi\r\nthere\r\n", 1, 4, 80, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SauceRecord record = NewSauceFor(c.name, c.file, "20270105");
    EXPECT_EQ(record.dataType, c.dataType);
    EXPECT_EQ(record.fileType, c.fileType);
    EXPECT_EQ(record.tInfo1, c.width);
    EXPECT_EQ(record.tInfo2, c.lines);
    EXPECT_EQ(record.date, "20270105");
    // What it describes, the checker finds right.
    EXPECT_TRUE(CheckArtFile(c.name, WithSauce(c.file, record)).empty());
  }
}

TEST(ArtCheck, BrokenRecordsAndPicturesAreFound) {
  auto record = [](uint32_t size, uint8_t type, uint8_t fileType) {
    SauceRecord r;
    r.fileSize = size;
    r.dataType = type;
    r.fileType = fileType;
    r.tInfo1 = 80;
    return r;
  };
  SauceRecord ansi = record(7, 1, 1);
  SauceRecord utf8Title = ansi;
  utf8Title.title = "Caf\xc3\xa9";
  SauceRecord controlAuthor = ansi;
  controlAuthor.author = "a\x07";
  SauceRecord badDate = ansi;
  badDate.date = "5.1.2027";
  SauceRecord lines = ansi;
  lines.tInfo2 = 5;
  SauceRecord xbin = record(0, kSauceXBin, 0);
  std::string xbinArt = XBinHeader(4, 2, 16, 0) + Pairs(Pattern(4, 2).cells);
  xbin.fileSize = static_cast<uint32_t>(xbinArt.size());
  xbin.tInfo1 = 4;
  xbin.tInfo2 = 3;
  // A record that counts comments with no block, and a block the record does not count.
  std::string noBlock = "hello\r\n\x1a" + EncodeSauce(ansi);
  noBlock[noBlock.size() - 128 + 104] = 2;
  SauceRecord commented = ansi;
  commented.comments = {"one"};
  std::string uncounted = "hello\r\n\x1a" + EncodeSauce(commented);
  uncounted[uncounted.size() - 128 + 104] = 0;
  struct Case {
    const char* name;
    std::string file;
    std::string what;
    std::string detail;  // part of it
  };
  const Case cases[] = {
      {"ART.ANS", "hello\r\n\x1a" + EncodeSauce(record(8, 1, 1)), "SAUCE FileSize", "says 8"},
      {"ART.ANS", "hello\r\n\x1a" + EncodeSauce(record(6, 1, 1)), "SAUCE FileSize", "are 7"},
      {"ART.ANS", "hello\r\n\x1a" + EncodeSauce(ansi) + "\x1a" + EncodeSauce(record(136, 1, 1)),
       "two SAUCE records", "another record"},
      {"ART.ANS", noBlock, "SAUCE comments", "counts 2 comment lines"},
      {"ART.ANS", uncounted, "SAUCE comments", "block of 1 lines"},
      {"ART.ANS", "hello\r\n\x1a" + EncodeSauce(utf8Title), "SAUCE Title", "UTF-8"},
      {"ART.ANS", "hello\r\n\x1a" + EncodeSauce(controlAuthor), "SAUCE Author", "control"},
      {"ART.ANS", "hello\r\n\x1a" + EncodeSauce(badDate), "SAUCE Date", "not CCYYMMDD"},
      {"ART.ANS", "hello\r\n\x1a" + EncodeSauce(lines), "SAUCE TInfo", "says 5 lines"},
      {"ART.BIN", Pairs(Pattern(160, 1).cells) + "ab", "BIN rows", "not whole rows of 160"},
      {"ART.BIN", WithSauce(std::string(320, 'a'), kSauceBinaryText, 0), "SAUCE FileType", "160"},
      {"ART.XB", xbinArt.substr(0, xbinArt.size() - 2), "XBin size", "holds 7"},
      {"ART.XB", xbinArt + "\x1a" + EncodeSauce(xbin), "SAUCE TInfo", "says 4 x 3"},
      {"ART.ANS", std::string(80, '=') + "\r\nnext\r\n" + std::string(80, '-') + "\r\n",
       "80-column rows", "rows 1, 3 fill 80 columns"},
      {"ART.ANS", "\x1b[1m" + std::string(79, '=') + "\xc3\xa9\n", "80-column rows", "row 1 fill"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + " " + c.detail);
    std::vector<ArtFinding> findings = CheckArtFile(c.name, c.file);
    std::string all;
    bool found = false;
    for (const ArtFinding& finding : findings) {
      all += finding.what + ": " + finding.detail + "\n";
      found |= finding.what == c.what && finding.detail.find(c.detail) != std::string::npos;
    }
    EXPECT_TRUE(found) << all;
    // A comment block the record does not count is also among the picture's bytes.
    EXPECT_LE(findings.size(), c.what == "SAUCE comments" ? 2u : 1u) << all;
  }
}

TEST(ArtCheck, SoundFilesHaveNoFindings) {
  ArtImage image = Pattern(40, 5);
  image.sauce = SauceRecord{};
  bool widened = false;
  std::string error;
  const std::string files[] = {
      WriteXBin(image, "20270105"),
      WriteBin(image, "20270105", widened, error),
      "plain text\r\n" + std::string(79, '=') + "\r\n" + std::string(81, '-') + "\r\n",
      // A row of 80 that wraps by itself, as the program's own ANSI saves write it.
      std::string(80, '=') + "next\r\n",
  };
  for (const std::string& file : files) {
    std::vector<ArtFinding> findings = CheckArtFile("ART", file);
    EXPECT_TRUE(findings.empty()) << findings[0].what << ": " << findings[0].detail;
  }
}

}  // namespace
}  // namespace celbox
