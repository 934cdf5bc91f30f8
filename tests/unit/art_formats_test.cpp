// The readers and writers of the art world's binary and BBS formats, on pictures the tests make.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "art/artworx.h"
#include "art/avatar.h"
#include "art/binary_text.h"
#include "art/icedraw.h"
#include "art/pcboard.h"
#include "art/tundra.h"
#include "art/xbin.h"
#include "support/art_fixtures.h"

namespace celbox {
namespace {

using namespace fixtures;

std::vector<Cell> Row(std::string_view text, uint8_t attr) {
  std::vector<Cell> cells;
  for (char c : text) cells.push_back({static_cast<uint8_t>(c), attr});
  return cells;
}

std::string RowText(const ArtImage& image, int row) {
  std::string text;
  for (int column = 0; column < image.width; ++column)
    text += static_cast<char>(image.at(row, column).ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(XBin, HeaderPaletteFontAndEveryCodeAsACell) {
  ArtImage pattern = Pattern(20, 13);  // 260 cells: every code, and every attribute
  std::string font = TestFont(8, 256);
  std::string dac = TestDac();
  std::string file = XBinHeader(20, 13, 8, 0x01 | 0x02 | 0x08) + dac + font + Pairs(pattern.cells);
  ArtRead read = ReadXBin(file);
  ASSERT_TRUE(read.image) << read.error;
  EXPECT_TRUE(read.notices.empty());
  const ArtImage& image = *read.image;
  EXPECT_EQ(image.width, 20);
  EXPECT_EQ(image.height, 13);
  EXPECT_EQ(image.cells, pattern.cells);
  EXPECT_TRUE(image.ice);
  ASSERT_TRUE(image.font);
  EXPECT_EQ(image.font->height, 8);
  EXPECT_EQ(image.font->bitmap, font);
  ASSERT_TRUE(image.palette);
  // DAC 63 is full brightness, and the VGA's converter repeats the top bits below.
  EXPECT_EQ((*image.palette)[0], SixBitColour(dac.substr(0, 3)));
  EXPECT_EQ(SixBitColour("\x3f\x00\x15"), 0xFF0055u);
}

TEST(XBin, CompressedRunsOfEachKind) {
  // A literal pair, a run of one character in three colours, one colour under three characters,
  // and five cells alike: 12 cells, 3 rows of 4.
  std::string data = std::string("\x00", 1) + "A\x01" +
                     "\x42"
                     "B\x02\x03\x04" +
                     "\x82\x05"
                     "CDE" +
                     "\xC4"
                     "F\x06";
  ArtRead read = ReadXBin(XBinHeader(4, 3, 16, 0x04) + data);
  ASSERT_TRUE(read.image) << read.error;
  std::vector<Cell> want = {{'A', 1}, {'B', 2}, {'B', 3}, {'B', 4}, {'C', 5}, {'D', 5},
                            {'E', 5}, {'F', 6}, {'F', 6}, {'F', 6}, {'F', 6}, {'F', 6}};
  EXPECT_EQ(read.image->cells, want);
  EXPECT_FALSE(read.image->ice);
  EXPECT_FALSE(read.image->font);
  EXPECT_FALSE(read.image->palette);
}

TEST(XBin, WrittenFileReadsBackWithItsPropertiesAndRecord) {
  struct Case {
    const char* name;
    ArtImage image;
  };
  ArtImage plain = Pattern(7, 5);
  ArtImage runs = Pattern(130, 3, 65, 0);  // long runs of one colour, across the 64-cell limit
  for (Cell& cell : runs.cells) cell.ch = cell.ch % 3 == 0 ? 'x' : cell.ch;
  ArtImage dressed = Pattern(9, 4);
  dressed.ice = true;
  dressed.palette =
      ArtPalette{0x000000, 0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x111111, 0x222222,
                 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888, 0x999999, 0xFCFCFC};
  dressed.font = ArtFont{14, 512, TestFont(14, 512)};
  dressed.sauce = SauceRecord{};
  dressed.sauce->title = "Kept";
  dressed.sauce->comments = {"one", "two"};
  for (const Case& c : {Case{"plain", plain}, Case{"runs", runs}, Case{"dressed", dressed}}) {
    SCOPED_TRACE(c.name);
    std::string file = WriteXBin(c.image, "20270105");
    ArtRead read = ReadXBin(file);
    ASSERT_TRUE(read.image) << read.error;
    EXPECT_TRUE(read.notices.empty());
    EXPECT_EQ(read.image->cells, c.image.cells);
    EXPECT_EQ(read.image->ice, c.image.ice);
    EXPECT_EQ(read.image->font, c.image.font);
    ASSERT_TRUE(read.image->sauce);
    const SauceRecord& record = *read.image->sauce;
    EXPECT_EQ(record.fileSize, file.size() - 1 - 128 - (c.image.sauce ? 5 + 2 * 64 : 0));
    EXPECT_EQ(record.dataType, kSauceXBin);
    EXPECT_EQ(record.tInfo1, c.image.width);
    EXPECT_EQ(record.tInfo2, c.image.height);
    EXPECT_EQ(record.date, "20270105");
    EXPECT_EQ(XBinSizeFinding(SplitSauce(file).art), "");
    if (c.image.sauce) {
      EXPECT_EQ(record.title, "Kept");
      EXPECT_EQ(record.comments, c.image.sauce->comments);
    }
    if (c.image.palette) {
      // The file holds six bits a channel: what comes back is the nearest the VGA shows.
      for (int i = 0; i < 16; ++i) {
        EXPECT_EQ((*read.image->palette)[i], SixBitColour(SixBitBytes((*c.image.palette)[i]))) << i;
      }
    }
  }
  // Compression pays on runs: 390 cells in far fewer than 780 bytes.
  EXPECT_LT(ReadXBin(WriteXBin(runs, "20270105")).image->sauce->fileSize, 450u);
}

TEST(XBin, BrokenFilesAreRefusedOrSaySoAndKeepWhatTheyHold) {
  struct Case {
    const char* name;
    std::string file;
    bool loads;
    std::string says;  // part of the error or of a notice
  };
  std::string cells = Pairs(Pattern(4, 2).cells);
  const Case cases[] = {
      {"too short", "XBIN\x1a\x04", false, "not an XBin"},
      {"no width", XBinHeader(0, 2, 16, 0) + cells, false, "no cells"},
      {"font too high", XBinHeader(4, 2, 33, 0x02) + cells, false, "33 pixels"},
      {"ends in its font", XBinHeader(4, 2, 16, 0x02) + "abc", false, "palette or font"},
      {"too wide", XBinHeader(5000, 1, 16, 0) + cells, false, "5000 x 1"},
      {"ends early", XBinHeader(4, 3, 16, 0) + cells, true, "2 of its 3 rows"},
      {"bytes after", XBinHeader(4, 2, 16, 0) + cells + "zz", true, "2 bytes after"},
      {"run cut off",
       XBinHeader(4, 2, 16, 0x04) + "\x05"
                                    "ab",
       true, "0 of its 8 cells"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtRead read = ReadXBin(c.file);
    EXPECT_EQ(read.image.has_value(), c.loads) << read.error;
    std::string said = read.error;
    for (const std::string& notice : read.notices) said += notice;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    if (read.image) {
      EXPECT_EQ(read.image->cells.size(),
                static_cast<std::size_t>(read.image->width) * read.image->height);
    }
  }
}

TEST(Bin, WidthFromTheRecordElse160) {
  ArtImage pattern = Pattern(160, 2);
  ArtRead plain = ReadBin(Pairs(pattern.cells));
  ASSERT_TRUE(plain.image);
  EXPECT_EQ(plain.image->width, 160);
  EXPECT_EQ(plain.image->cells, pattern.cells);
  EXPECT_FALSE(plain.image->ice);

  ArtImage narrow = Pattern(40, 8);
  ArtRead recorded = ReadBin(WithSauce(Pairs(narrow.cells), kSauceBinaryText, 20, 0, 1));
  ASSERT_TRUE(recorded.image);
  EXPECT_EQ(recorded.image->width, 40);
  EXPECT_EQ(recorded.image->height, 8);
  EXPECT_EQ(recorded.image->cells, narrow.cells);
  EXPECT_TRUE(recorded.image->ice);
  EXPECT_TRUE(recorded.notices.empty());
}

TEST(Bin, ByteTwentySixAtTheEndIsACellWhenTheRecordCountsIt) {
  std::vector<Cell> cells = {{'a', 0x1A}, {'b', 0x1A}};
  ArtRead read = ReadBin(WithSauce(Pairs(cells), kSauceBinaryText, 1));
  ASSERT_TRUE(read.image);
  EXPECT_EQ(read.image->width, 2);
  EXPECT_EQ(read.image->cells, cells);
}

TEST(Bin, BytesThatAreNotWholeRowsLoadWholeAndSaySo) {
  ArtRead read = ReadBin(WithSauce(std::string("abcde"), kSauceBinaryText, 1));
  ASSERT_TRUE(read.image);
  ASSERT_EQ(read.image->height, 2);
  EXPECT_EQ(read.image->at(1, 0), (Cell{'e', 7}));
  EXPECT_EQ(read.image->at(1, 1), (Cell{32, 7}));
  ASSERT_EQ(read.notices.size(), 2u);
  EXPECT_NE(read.notices[0].find("not whole rows of 2"), std::string::npos);
}

TEST(Bin, WrittenFileDescribesItselfAndAnOddWidthGetsABlankColumn) {
  ArtImage image = Pattern(5, 3);
  image.ice = true;
  bool widened = false;
  std::string error;
  std::string file = WriteBin(image, "20270105", widened, error);
  EXPECT_TRUE(widened);
  ArtRead read = ReadBin(file);
  ASSERT_TRUE(read.image) << read.error;
  EXPECT_EQ(read.image->width, 6);
  EXPECT_TRUE(read.image->ice);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 5; ++column)
      EXPECT_EQ(read.image->at(row, column), image.at(row, column));
    EXPECT_EQ(read.image->at(row, 5), (Cell{32, 7}));
  }
  const SauceRecord& record = *read.image->sauce;
  EXPECT_EQ(record.fileSize, 36u);
  EXPECT_EQ(record.dataType, kSauceBinaryText);
  EXPECT_EQ(record.fileType, 3);
  EXPECT_EQ(record.flags & kSauceLetterSpacingMask, kSauceEightPixels);
  EXPECT_EQ(record.tInfoS, "IBM VGA");

  ArtImage wide = Pattern(511, 1);
  EXPECT_EQ(WriteBin(wide, "20270105", widened, error), "");
  EXPECT_NE(error.find("at most 510"), std::string::npos);
}

// `image` with the characters a format's text cannot carry replaced.
ArtImage Without(ArtImage image, std::string_view codes) {
  for (Cell& cell : image.cells) {
    if (codes.find(static_cast<char>(cell.ch)) != std::string_view::npos) cell.ch = '.';
  }
  return image;
}

ArtImage WithText(ArtImage image, int row, std::string_view text, uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i)
    image.at(row, static_cast<int>(i)) = {static_cast<uint8_t>(text[i]), attr};
  return image;
}

TEST(ArtWriters, WrittenFilesReadBackWithTheirCellsPropertiesAndRecord) {
  using Writer = std::string (*)(const ArtImage&, std::string_view, std::string&);
  struct Case {
    const char* name;
    Writer write;
    ArtRead (*read)(std::string_view);
    ArtImage image;
    uint8_t dataType;
    uint8_t fileType;
    bool keepsFont;  // and palette; else neither comes back
    bool keepsBlink;  // a colour mode of its own; else bit 7 is always a bright background
  };
  ArtPalette palette{0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500,
                     0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF,
                     0xFFFF55, 0xFFFFFF};
  // Colours the file's six bits a channel hold exactly.
  palette[3] = SixBitColour(std::string_view("\x04\x10\x20", 3));
  palette[14] = SixBitColour(std::string_view("\x3f\x3f\x00", 3));
  auto dressed = [&](ArtImage image) {
    image.ice = true;
    image.font = ArtFont{16, 256, TestFont(16, 256, 3)};
    image.palette = palette;
    image.sauce = SauceRecord{};
    image.sauce->title = "Kept";
    image.sauce->comments = {"one"};
    return image;
  };
  auto blinking = [](ArtImage image) {
    image.ice = false;
    return image;
  };
  // Long runs of one cell, across the repeat's longest, and cells that look like commands.
  ArtImage runs = Pattern(300, 3, 65, 0);
  for (std::size_t i = 0; i < runs.cells.size(); ++i) {
    if (i % 290 < 280) runs.cells[i] = {'=', static_cast<uint8_t>(0x1E + i / 290)};
  }
  runs.at(2, 5) = {1, 0};  // an IDF run's mark as a cell
  ArtImage codes =
      WithText(Pattern(90, 5, 0, 29), 4, "\x16\x01\x19\x0c\x16\x16", 0x81);
  // An @ that ends a full row, before a row that starts as a code.
  codes = WithText(codes, 0, std::string(89, '-') + "@", 0x07);
  codes = WithText(codes, 1, "X1F@CLS@@POS:3@@", 0x4E);
  // A blank row after a full one, then a short one.
  std::fill_n(&codes.at(2, 0), 90, Cell{32, 7});
  std::fill_n(&codes.at(3, 10), 80, Cell{32, 7});
  const Case cases[] = {
      {"ADF", WriteArtworx, ReadArtworx, dressed(Pattern(80, 5)), 0, 0, true, false},
      {"ADF repeats", WriteArtworx, ReadArtworx, dressed(Pattern(80, 30, 7, 0)), 0, 0, true,
       false},
      {"IDF", WriteIceDraw, ReadIceDraw, dressed(Pattern(80, 5)), 0, 0, true, false},
      {"IDF runs", WriteIceDraw, ReadIceDraw, dressed(runs), 0, 0, true, false},
      {"PCBoard", WritePcBoard, ReadPcBoard, Without(Pattern(80, 6), "\t\n\r\x1a"),
       kSauceCharacter, kSaucePcBoardType, false, true},
      {"PCBoard commands as text", WritePcBoard, ReadPcBoard, Without(codes, "\t\n\r\x1a"),
       kSauceCharacter, kSaucePcBoardType, false, true},
      {"PCBoard iCE", WritePcBoard, ReadPcBoard, dressed(Without(runs, "\t\n\r\x1a")),
       kSauceCharacter, kSaucePcBoardType, false, true},
      {"Avatar", WriteAvatar, ReadAvatar, blinking(Pattern(80, 6)),
       kSauceCharacter, kSauceAvatarType, false, true},
      {"Avatar commands as text and repeats", WriteAvatar, ReadAvatar,
       blinking(codes), kSauceCharacter, kSauceAvatarType, false, true},
      {"Avatar iCE", WriteAvatar, ReadAvatar, dressed(runs), kSauceCharacter,
       kSauceAvatarType, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    std::string file = c.write(c.image, "20270105", error);
    ASSERT_EQ(error, "");
    ArtRead read = c.read(file);
    ASSERT_TRUE(read.image) << read.error;
    EXPECT_TRUE(read.notices.empty()) << read.notices.front();
    EXPECT_EQ(read.image->width, c.image.width);
    EXPECT_EQ(read.image->height, c.image.height);
    EXPECT_EQ(read.image->cells, c.image.cells);
    EXPECT_EQ(read.image->ice, c.keepsBlink ? c.image.ice : true);
    if (c.keepsFont) {
      EXPECT_EQ(read.image->font, c.image.font);
      EXPECT_EQ(read.image->palette, c.image.palette);
    } else {
      EXPECT_FALSE(read.image->font);
      EXPECT_FALSE(read.image->palette);
    }
    ASSERT_TRUE(read.image->sauce);
    const SauceRecord& record = *read.image->sauce;
    EXPECT_EQ(record.fileSize, file.size() - 1 - 128 - (c.image.sauce ? 5 + 64 : 0));
    EXPECT_EQ(record.dataType, c.dataType);
    EXPECT_EQ(record.fileType, c.fileType);
    EXPECT_EQ(record.date, "20270105");
    EXPECT_EQ(record.title, c.image.sauce ? "Kept" : "");
    if (c.dataType == kSauceCharacter) {
      EXPECT_EQ(record.tInfo1, c.image.width);
      EXPECT_EQ(record.tInfo2, c.image.height);
      EXPECT_EQ(record.flags & kSauceLetterSpacingMask, kSauceEightPixels);
    }
  }
}

TEST(ArtWriters, APictureTheFormatCannotHoldWritesNothingAndSaysWhy) {
  using Writer = std::string (*)(const ArtImage&, std::string_view, std::string&);
  ArtImage fonted = Pattern(80, 2);
  fonted.font = ArtFont{16, 256, TestFont(16, 256)};
  ArtImage wide = Pattern(81, 2);
  wide.font = fonted.font;
  ArtImage eightPixels = fonted;
  eightPixels.font = ArtFont{8, 256, TestFont(8, 256)};
  ArtImage glyphs512 = fonted;
  glyphs512.font = ArtFont{16, 512, TestFont(16, 512)};
  struct Case {
    const char* name;
    Writer write;
    ArtImage image;
    const char* reason;
  };
  const Case cases[] = {
      {"ADF wider than 80", WriteArtworx, wide, "80 columns wide, not 81"},
      {"ADF without a font", WriteArtworx, Pattern(80, 2), "has none"},
      {"ADF 8-pixel font", WriteArtworx, eightPixels, "not 256 of 8"},
      {"IDF 512 glyphs", WriteIceDraw, glyphs512, "not 512 of 16"},
      {"IDF without a font", WriteIceDraw, Pattern(80, 2), "has none"},
      {"PCBoard line end", WritePcBoard, WithText(Pattern(20, 2, 65), 1, "a\rb", 7),
       "character 13 (row 2, column 2)"},
      {"PCBoard end mark", WritePcBoard, WithText(Pattern(20, 2, 65), 0, "\x1a", 7),
       "character 26 (row 1, column 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(c.write(c.image, "20270105", error), "");
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // A narrower picture is filled out to the format's 80 columns.
  ArtImage narrow = Pattern(40, 3);
  narrow.font = fonted.font;
  std::string error;
  ArtRead read = ReadArtworx(WriteArtworx(narrow, "20270105", error));
  ASSERT_TRUE(read.image);
  ASSERT_EQ(read.image->width, 80);
  EXPECT_EQ(read.image->at(2, 39), narrow.at(2, 39));
  EXPECT_EQ(read.image->at(2, 40), (Cell{32, 7}));
}

TEST(ArtWriters, TundraKeepsTheCharactersAndTheColoursShown) {
  ArtImage image = Pattern(80, 4, 0, 0);
  image.ice = true;
  image.palette = ArtPalette{0x000000, 0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0,
                             0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666,
                             0x777777, 0x888888, 0x999999, 0xFCFCFC};
  for (std::size_t i = 0; i < image.cells.size(); ++i) {
    // Runs of a colour, every one of the sixteen as foreground and background.
    image.cells[i].attr = static_cast<uint8_t>((i / 5 % 16) << 4 | (i / 3 % 16));
  }
  image.at(1, 0) = {1, 0x12};  // the codes of the commands, as characters
  image.at(1, 1) = {2, 0x12};
  image.at(1, 2) = {4, 0x12};
  image.at(1, 3) = {6, 0x12};
  std::string error;
  std::string file = WriteTundra(image, "20270105", error);
  ASSERT_EQ(error, "");
  ArtRead read = ReadTundra(file);
  ASSERT_TRUE(read.image) << read.error;
  EXPECT_TRUE(read.notices.empty());
  ASSERT_EQ(read.image->height, 4);
  ASSERT_TRUE(read.image->palette);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 80; ++column) {
      SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
      Cell want = image.at(row, column);
      Cell got = read.image->at(row, column);
      ASSERT_EQ(got.ch, want.ch);
      ASSERT_EQ((*read.image->palette)[got.attr & 15], (*image.palette)[want.attr & 15]);
      ASSERT_EQ((*read.image->palette)[got.attr >> 4], (*image.palette)[want.attr >> 4]);
    }
  }
  ASSERT_TRUE(read.image->sauce);
  EXPECT_EQ(read.image->sauce->fileType, kSauceTundraType);
  EXPECT_EQ(read.image->sauce->fileSize, file.size() - 1 - 128);
  EXPECT_EQ(WriteTundra(Pattern(81, 1), "20270105", error), "");
  EXPECT_NE(error.find("80 columns wide, not 81"), std::string::npos) << error;
}

TEST(Artworx, PaletteFromTheEgaRegistersFontAndCells) {
  ArtImage pattern = Pattern(80, 3);
  std::string file = Artworx(pattern.cells);
  ASSERT_TRUE(LooksLikeArtworx(file, file.size()));
  ArtRead read = ReadArtworx(file);
  ASSERT_TRUE(read.image) << read.error;
  EXPECT_EQ(read.image->cells, pattern.cells);
  EXPECT_TRUE(read.image->ice);
  // Colour 6 is register 20, colour 8 register 56.
  EXPECT_EQ((*read.image->palette)[6], SixBitColour(file.substr(1 + 3 * 20, 3)));
  EXPECT_EQ((*read.image->palette)[8], SixBitColour(file.substr(1 + 3 * 56, 3)));
  EXPECT_EQ(read.image->font->bitmap, TestFont(16, 256));
  EXPECT_FALSE(ReadArtworx(file.substr(0, 4000)).image);
  EXPECT_FALSE(LooksLikeArtworx("\x01hello", 6000));
}

TEST(IceDraw, RunsExpandAndFontAndPaletteComeFromTheEnd) {
  std::string data = Pairs(Row("AB", 0x1F)) + IceDrawRun(77, {'-', 0x4E}) + Pairs(Row("Z", 0x8F)) +
                     IceDrawRun(300, {0xB0, 0x07});
  std::string file = IceDraw(80, 5, data, 3);
  ASSERT_TRUE(LooksLikeIceDraw(file));
  ArtRead read = ReadIceDraw(WithSauce(file, 1, 0));
  ASSERT_TRUE(read.image) << read.error;
  const ArtImage& image = *read.image;
  EXPECT_EQ(image.width, 80);
  EXPECT_EQ(image.height, 5);  // 380 cells
  EXPECT_EQ(image.at(0, 0), (Cell{'A', 0x1F}));
  EXPECT_EQ(image.at(0, 78), (Cell{'-', 0x4E}));
  EXPECT_EQ(image.at(0, 79), (Cell{'Z', 0x8F}));
  EXPECT_EQ(image.at(4, 59), (Cell{0xB0, 0x07}));
  EXPECT_EQ(image.at(4, 60), (Cell{32, 7}));
  EXPECT_EQ(image.font->bitmap, TestFont(16, 256, 3));
  EXPECT_EQ((*image.palette)[1], SixBitColour(TestDac(3).substr(3, 3)));
  EXPECT_TRUE(image.ice);
  EXPECT_TRUE(image.sauce);
}

TEST(Tundra, CommandsPaintTheirCharacterInTwentyFourBitColoursThatBecomeThePalette) {
  std::string file = TundraHeader() + TundraColour(6, 'H', 0xFF8000, 0x000040) + "i" +
                     TundraColour(2, '!', 0x00FF00) + TundraMove(2, 10) + "x";
  ArtRead read = ReadTundra(file);
  ASSERT_TRUE(read.image) << read.error;
  const ArtImage& image = *read.image;
  ASSERT_EQ(image.height, 3);
  const ArtPalette& palette = *image.palette;
  auto fg = [&](int row, int column) { return palette[image.at(row, column).attr & 15]; };
  auto bg = [&](int row, int column) { return palette[image.at(row, column).attr >> 4]; };
  EXPECT_EQ(image.at(0, 0).ch, 'H');
  EXPECT_EQ(fg(0, 0), 0xFF8000u);
  EXPECT_EQ(bg(0, 0), 0x000040u);
  EXPECT_EQ(fg(0, 1), 0xFF8000u);  // the colours stay for the characters after
  EXPECT_EQ(fg(0, 2), 0x00FF00u);
  EXPECT_EQ(bg(0, 2), 0x000040u);
  EXPECT_EQ(image.at(2, 10).ch, 'x');
  EXPECT_EQ(bg(1, 5), 0x000000u);  // cells no command reached are black
  EXPECT_TRUE(read.notices.empty());
  EXPECT_TRUE(image.ice);
}

TEST(Tundra, MoreThanSixteenColoursGoToTheNearestAndSaySo) {
  std::string file = TundraHeader();
  // Sixteen greys on black used twice each, then four colours just beside them once.
  for (int i = 0; i < 36; ++i)
    file += TundraColour(6, 'a', 0x101010u * (i % 16) + (i >= 32 ? 2 : 0), 0);
  ArtRead read = ReadTundra(file);
  ASSERT_TRUE(read.image);
  ASSERT_EQ(read.notices.size(), 1u);
  EXPECT_NE(read.notices[0].find("approximated"), std::string::npos);
  const ArtPalette& palette = *read.image->palette;
  // 0x101012 shows as 0x101010, its nearest.
  EXPECT_EQ(palette[read.image->at(0, 33).attr & 15], 0x101010u);
}

TEST(Tundra, CutCommandAndFarMovesSaySo) {
  ArtRead read = ReadTundra(TundraHeader() + "ab" + TundraMove(1, 500) + "c" + "\x02x\x00");
  ASSERT_TRUE(read.image);
  EXPECT_EQ(RowText(*read.image, 0), "abc");
  EXPECT_EQ(read.notices.size(), 2u);
}

TEST(PcBoard, ColourCodesClearAndPosition) {
  std::string file =
      "junk@CLS@@X1FHi @X0Ethere\r\n@x4aRed@POS:10@X\r\nuser@host\r\n\x1a"
      "after";
  ASSERT_TRUE(LooksLikePcBoard(file));
  ArtRead read = ReadPcBoard(file);
  ASSERT_TRUE(read.image) << read.error;
  const ArtImage& image = *read.image;
  ASSERT_EQ(image.height, 3);
  EXPECT_EQ(RowText(image, 0), "Hi there");
  EXPECT_EQ(image.at(0, 0).attr, 0x1F);
  EXPECT_EQ(image.at(0, 3).attr, 0x0E);
  EXPECT_EQ(RowText(image, 1), "Red      X");
  EXPECT_EQ(image.at(1, 0).attr, 0x4A);
  EXPECT_EQ(RowText(image, 2), "user@host");  // an @ of no code is a character
}

TEST(Avatar, CommandsRepeatsAndClear) {
  std::string file = std::string("old\x0c") +
                     "\x16\x01\x1f"
                     "AB" +
                     "\x19"
                     "-\x05" +
                     "\x16\x02"
                     "C" +
                     "\x16\x08\x03\x04"
                     "D" +
                     "\x16\x06"
                     "E" +
                     "\x16\x19\x02xy\x03" + "\r\n" + "\x16\x01\x2f" + "\x16\x07" +
                     "\x1a"
                     "z";
  ASSERT_TRUE(LooksLikeAvatar(file));
  ArtRead read = ReadAvatar(file);
  ASSERT_TRUE(read.image) << read.error;
  const ArtImage& image = *read.image;
  EXPECT_EQ(RowText(image, 0), "AB-----C");
  EXPECT_EQ(image.at(0, 0).attr, 0x1F);
  EXPECT_EQ(image.at(0, 7).attr, 0x9F);  // blink on the colour in force
  EXPECT_EQ(RowText(image, 2), "   D Exyxyxy");
  EXPECT_EQ(image.at(3, 0), (Cell{32, 0x2F}));  // cleared to the row's end in its colour
  EXPECT_EQ(image.at(3, 79), (Cell{32, 0x2F}));
  EXPECT_TRUE(read.notices.empty());
  EXPECT_EQ(ReadAvatar("ab\x19x").notices.size(), 1u);
}

TEST(ArtSauce, SplitKeepsPictureBytesAndDropsTheEndMark) {
  struct Case {
    const char* name;
    std::string file;
    std::string art;
    bool record;
  };
  SauceRecord counted;
  counted.fileSize = 4;
  const Case cases[] = {
      {"no record", "ab\x1a", "ab\x1a", false},
      {"end mark", WithSauce("abc", 1, 1), "abc", true},
      {"no end mark", "abc" + EncodeSauce(SauceRecord{}), "abc", true},
      {"counted end mark", std::string("abc\x1a") + EncodeSauce(counted), "abc\x1a", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtBytes split = SplitSauce(c.file);
    EXPECT_EQ(split.art, c.art);
    EXPECT_EQ(split.sauce.has_value(), c.record);
  }
}

}  // namespace
}  // namespace celbox
