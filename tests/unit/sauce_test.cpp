#include "base/sauce.h"

#include <gtest/gtest.h>

#include <string>

namespace celbox {
namespace {

SauceRecord Credited() {
  SauceRecord record;
  record.title = "Harbour at Night";
  record.author = "Ann";
  record.group = "Blocktronics";
  record.date = "19960704";
  record.fileSize = 4711;
  record.tInfo1 = 160;
  record.tInfo2 = 50;
  record.tInfo3 = 3;
  record.tInfo4 = 4;
  record.flags = 0x13;
  record.tInfoS = "IBM VGA50";
  record.comments = {"first line", std::string(64, 'c'), ""};
  return record;
}

TEST(SauceTest, TheRecordAndItsCommentBlockByteForByte) {
  std::string bytes = EncodeSauce(Credited());
  std::string comments =
      "COMNT" + ("first line" + std::string(54, ' ')) + std::string(64, 'c') + std::string(64, ' ');
  std::string record = "SAUCE00" + ("Harbour at Night" + std::string(19, ' ')) +
                       ("Ann" + std::string(17, ' ')) + ("Blocktronics" + std::string(8, ' ')) +
                       "19960704" +
                       std::string("\x67\x12\0\0\x01\x01\xa0\0\x32\0\x03\0\x04\0\x03\x13", 16) +
                       "IBM VGA50" + std::string(13, '\0');
  ASSERT_EQ(record.size(), kSauceRecordSize);
  EXPECT_EQ(bytes, comments + record);

  SauceRecord none = Credited();
  none.comments.clear();
  EXPECT_EQ(EncodeSauce(none), record.substr(0, 104) + '\0' + record.substr(105));
}

TEST(SauceTest, ReadBackAsWritten) {
  std::size_t taken = 0;
  std::string file = "picture\x1a" + EncodeSauce(Credited());
  std::optional<SauceRecord> back = ParseSauce(file, &taken);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, Credited());
  EXPECT_EQ(taken, file.size() - 8);
}

TEST(SauceTest, RecordsAsOtherEditorsWriteThem) {
  std::string base = EncodeSauce(SauceRecord{});
  struct Case {
    std::string what;
    std::string tail;
    bool found;
    std::size_t taken;
    std::string title;
    std::size_t comments;
  };
  std::string nulPadded = base;
  nulPadded.replace(7, 35, std::string("Tidy") + std::string(31, '\0'));
  std::string countWithoutBlock = base;
  countWithoutBlock[104] = 2;
  SauceRecord longTitle;
  longTitle.title = std::string(50, 't');
  std::string tooLong = EncodeSauce(longTitle);
  const Case cases[] = {
      {"NUL padding", nulPadded, true, 128, "Tidy", 0},
      {"a comment count without its block", "xx" + countWithoutBlock, true, 128, "", 0},
      {"a record cut short", base.substr(1), false, 0, "", 0},
      {"no record", std::string(200, 'x'), false, 0, "", 0},
      {"a title too long for its field is cut", tooLong, true, 128, std::string(35, 't'), 0},
  };
  for (const Case& c : cases) {
    std::size_t taken = 0;
    std::optional<SauceRecord> record = ParseSauce(c.tail, &taken);
    ASSERT_EQ(record.has_value(), c.found) << c.what;
    if (!record) continue;
    EXPECT_EQ(taken, c.taken) << c.what;
    EXPECT_EQ(record->title, c.title) << c.what;
    EXPECT_EQ(record->comments.size(), c.comments) << c.what;
  }
}

}  // namespace
}  // namespace celbox
