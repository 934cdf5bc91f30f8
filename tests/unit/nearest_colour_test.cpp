#include "base/nearest_colour.h"

#include <gtest/gtest.h>

#include "base/pc_colours.h"

namespace celbox {
namespace {

TEST(NearestColour, ThePcColoursAreThemselvesAndOthersGoWhereTheyLook) {
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(NearestPcColour(kVgaRgb[colour]), colour) << colour;
  }
  struct Case {
    uint32_t rgb;
    int pc;
  };
  // Written out: a distance in RGB numbers would take the first of these to dark green and the
  // last to black.
  for (const Case& c : {Case{0x00E000, 10}, Case{0xFF0000, 4}, Case{0xFFA500, 6}, Case{0x101010, 0},
                        Case{0x808080, 7}, Case{0x004000, 8}}) {
    EXPECT_EQ(NearestPcColour(c.rgb), c.pc) << std::hex << c.rgb;
  }
}

TEST(NearestColour, TheXtermPaletteOfTwoHundredAndFiftySix) {
  // Its sixteen are the ANSI colours, in ANSI order: red is 1, blue 4, bright blue 12.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int index = 0; index < 16; ++index) EXPECT_EQ(PaletteColourToPc(index), ansi[index]);
  struct Case {
    int index;
    int pc;
  };
  // The cube's corners and the grey ramp's ends; out of range is the default grey.
  for (const Case& c : {Case{16, 0}, Case{21, 1}, Case{46, 10}, Case{196, 4}, Case{226, 14},
                        Case{231, 15}, Case{232, 0}, Case{255, 15}, Case{256, 7}, Case{-1, 7}}) {
    EXPECT_EQ(PaletteColourToPc(c.index), c.pc) << c.index;
  }
}

}  // namespace
}  // namespace celbox
