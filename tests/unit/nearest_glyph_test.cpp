// Characters without a code page 437 twin, shown as the glyph nearest their shape, and counted.
#include "base/nearest_glyph.h"

#include <gtest/gtest.h>

#include <string>

#include "art/formats.h"

namespace celbox {
namespace {

TEST(NearestGlyph, ShapesGoToTheNearestBlockOrLine) {
  struct Case {
    char32_t character;
    int code;
  };
  const Case cases[] = {
      {0x2581, 220},  {0x2582, 220}, {0x2583, 220}, {0x2585, 220},  // lower eighths: the half
      {0x2586, 219},  {0x2587, 219},                                // or the full block
      {0x258F, 221},  {0x258A, 219}, {0x2594, 223}, {0x2595, 222},  // left, upper, right eighths
      {0x256D, 218},  {0x256E, 191}, {0x2570, 192}, {0x256F, 217},  // rounded corners
      {0x2501, 196},  {0x2503, 179}, {0x254B, 197},                 // heavy lines
      {0x2596, 220},  {0x259D, 223}, {0x259B, 219}, {0x259A, 177},  // quadrants
      {0x1FB00, 223},  // the sextant of the top left cell: the upper half
      {0x1FB2D, 220},  // the two bottom cells: the lower half
      {0x1FB0E, 223},  // the top four cells: the upper half, nearer than the full block
      {0x1FB3B, 219},  // all but the top left: the full block
      {0x2801, 176},  {0x28FF, 219},  // Braille by density
      {0x1F600, -1},  {0x4E2D, -1},   // nothing near: "?"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NearestCp437Code(c.character), c.code) << std::hex << unsigned(c.character);
  }
}

TEST(NearestGlyph, ARetrieveCountsTheCellsApproximated) {
  // UTF-8 ANSI art and a UTF-8 text: two characters near a glyph, one with none near.
  const std::string utf8 = "\xe2\x96\x81\xe2\x95\xad\xf0\x9f\x98\x80\xe2\x96\x88";
  for (const char* name : {"ART.ANS", "NOTE.TXT"}) {
    SCOPED_TRACE(name);
    LoadedDrawing loaded = ReadDrawingBytes(name, utf8 + "\n");
    EXPECT_EQ(loaded.drawing.at(1, 1).ch, 220);
    EXPECT_EQ(loaded.drawing.at(1, 2).ch, 218);
    EXPECT_EQ(loaded.drawing.at(1, 3).ch, '?');
    EXPECT_EQ(loaded.drawing.at(1, 4).ch, 219);  // a twin of its own: not counted
    EXPECT_EQ(loaded.notices,
              (std::vector<std::string>{
                  "2 characters that code page 437 lacks are shown as the nearest glyph",
                  "1 characters with no glyph near them are shown as ?"}));
  }
  EXPECT_TRUE(ReadDrawingBytes("ART.ANS", "plain\r\n").notices.empty());
}

}  // namespace
}  // namespace celbox
