#include "window/vga_font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "test_font.h"

namespace celbox {
namespace {

using testing::TestFont;

std::string Picture(uint8_t code) {
  std::string rows;
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) rows += TestFont().pixel(code, x, y) ? '#' : '.';
    rows += '\n';
  }
  return rows;
}

// Every pixel of the cell the same.
std::string Uniform(char pixel) {
  std::string rows;
  for (int y = 0; y < kGlyphHeight; ++y) rows += std::string(kGlyphWidth, pixel) + '\n';
  return rows;
}

TEST(VgaFont, GlyphsOfTheCodesArePixelExact) {
  EXPECT_EQ(Picture(1),  // the smiley: a symbol that only the PC's font has at a control code
            "........\n"
            "........\n"
            ".######.\n"
            "#......#\n"
            "#.#..#.#\n"
            "#......#\n"
            "#......#\n"
            "#.####.#\n"
            "#..##..#\n"
            "#......#\n"
            "#......#\n"
            ".######.\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n");
  EXPECT_EQ(Picture('A'),
            "........\n"
            "........\n"
            "...#....\n"
            "..###...\n"
            ".##.##..\n"
            "##...##.\n"
            "##...##.\n"
            "#######.\n"
            "##...##.\n"
            "##...##.\n"
            "##...##.\n"
            "##...##.\n"
            "........\n"
            "........\n"
            "........\n"
            "........\n");
  EXPECT_EQ(Picture(219), Uniform('#'));
  EXPECT_EQ(Picture(' '), Uniform('.'));
  EXPECT_EQ(Picture(0), Uniform('.'));
  EXPECT_EQ(Picture(255), Uniform('.'));
}

// Line pieces join their neighbours: each end a piece has on an edge of its cell lies on the
// same pixels as the matching end of every other piece.
TEST(VgaFont, LinePiecesJoinCellToCell) {
  struct Piece {
    uint8_t code;
    bool left, right, top, bottom;  // the single line's ends
  };
  const Piece pieces[] = {
      {196, true, true, false, false}, {179, false, false, true, true},
      {197, true, true, true, true},   {218, false, true, false, true},
      {191, true, false, false, true}, {192, false, true, true, false},
      {217, true, false, true, false}, {195, false, true, true, true},
      {180, true, false, true, true},  {194, true, true, false, true},
      {193, true, true, true, false},
  };
  auto column = [](uint8_t code, int x) {
    uint16_t bits = 0;
    for (int y = 0; y < kGlyphHeight; ++y) bits |= TestFont().pixel(code, x, y) << y;
    return bits;
  };
  auto row = [](uint8_t code, int y) { return TestFont().glyph(code)[y]; };
  const uint16_t across = column(196, 0);  // the rows the horizontal line covers
  const uint8_t down = row(179, 0);        // the columns the vertical line covers
  ASSERT_NE(across, 0);
  ASSERT_NE(down, 0);
  EXPECT_EQ(column(196, 7), across);
  EXPECT_EQ(row(179, 15), down);
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.code);
    EXPECT_EQ(column(piece.code, 0), piece.left ? across : 0);
    EXPECT_EQ(column(piece.code, 7), piece.right ? across : 0);
    EXPECT_EQ(row(piece.code, 0), piece.top ? down : 0);
    EXPECT_EQ(row(piece.code, 15), piece.bottom ? down : 0);
  }
}

TEST(VgaFont, AMissingFontNamesThePackage) {
  std::string error;
  EXPECT_FALSE(VgaFont::Load("/nonexistent/Px_IBM_VGA8.ttf", error));
  EXPECT_NE(error.find("fonts-pc"), std::string::npos) << error;
}

// A file that is not the font, or the font cut short or damaged, is a clear error, never a read
// past its end.
TEST(VgaFont, AFileThatIsNotTheFontIsAClearError) {
  std::ifstream in(VgaFont::kDefaultPath, std::ios::binary);
  const std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(font.size(), 1000u);
  std::string flipped = font;
  for (std::size_t at = 12; at < 12 + 16 * 10; at += 16) flipped[at + 11] ^= 0x7F;  // offsets
  const std::string directory = ::testing::TempDir();
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "", "is not the 8 x 16 VGA font"},
      {"text", "not a font at all\n", "is not the 8 x 16 VGA font"},
      {"cut after its tables' list", font.substr(0, 300), "is not the 8 x 16 VGA font"},
      {"cut in half", font.substr(0, font.size() / 2), "is not the 8 x 16 VGA font"},
      {"tables far past the end", flipped, "is not the 8 x 16 VGA font"},
  };
  for (const Case& c : cases) {
    const std::string path = directory + "/celbox-font-" + std::to_string(getpid()) + ".ttf";
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::string error;
    EXPECT_FALSE(VgaFont::Load(path, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    std::remove(path.c_str());
  }
  std::string error;
  EXPECT_FALSE(VgaFont::Load(directory, error));
  EXPECT_NE(error.find("fonts-pc"), std::string::npos) << error;
}

}  // namespace
}  // namespace celbox
