// A frame with the palette and font of a drawing's file: painted with them, as a VGA that loads
// them shows them, and with the VGA's again once they go.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "test_font.h"
#include "window/frame_painter.h"

namespace celbox {
namespace {

uint32_t CellPixel(const FramePainter& painter, int row, int column, int x, int y) {
  return painter.pixel((column - 1) * kGlyphWidth + x, (row - 1) * kGlyphHeight + y);
}

// A glyph row that tells glyph, half and row apart: bit 7 set where the pixel is lit.
uint8_t RowBits(int glyph, int y) {
  return static_cast<uint8_t>((glyph * 5 + y * 3) * 37 % 251 | 0x80);
}

std::shared_ptr<const ScreenFont> FontOf(int height, int glyphs) {
  auto font = std::make_shared<ScreenFont>();
  font->height = height;
  font->glyphs = glyphs;
  for (int c = 0; c < glyphs; ++c) {
    for (int y = 0; y < height; ++y) font->bitmap += static_cast<char>(RowBits(c, y));
  }
  return font;
}

TEST(FrameLooks, TheFilesPaletteAndFontPaintTheCells) {
  struct Case {
    const char* what;
    int height, glyphs;
    uint8_t attr;
    int glyph;  // the glyph of the font that shows for code 'A'
  };
  const Case cases[] = {
      {"16 rows", 16, 256, 0x1E, 'A'},
      {"8 rows, each shown twice", 8, 256, 0x1E, 'A'},
      {"512 glyphs, bit 3 the second half", 16, 512, 0x1E, 'A' + 256},
      {"512 glyphs, the first half", 16, 512, 0x16, 'A'},
  };
  std::array<uint32_t, 16> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = 0x111111 * static_cast<uint32_t>(i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame frame;
    frame.cells[0][0] = {'A', c.attr};
    frame.palette = palette;
    frame.font = FontOf(c.height, c.glyphs);
    FramePainter painter(testing::TestFont());
    painter.paint(frame, BlinkPhase{true, true});
    const uint32_t foreground = 0xFF000000 | palette[c.attr & 15];
    const uint32_t background = 0xFF000000 | palette[c.attr >> 4];
    for (int y = 0; y < kGlyphHeight; ++y) {
      const uint8_t bits = RowBits(c.glyph, y * c.height / kGlyphHeight);
      for (int x = 0; x < kGlyphWidth; ++x) {
        EXPECT_EQ(CellPixel(painter, 1, 1, x, y), (bits >> (7 - x)) & 1 ? foreground : background)
            << x << "," << y;
      }
    }
    // Without them, the VGA's own again.
    frame.palette.reset();
    frame.font.reset();
    painter.paint(frame, BlinkPhase{true, true});
    EXPECT_EQ(CellPixel(painter, 1, 1, 7, 15), 0xFF0000AAu);  // the VGA's blue background
  }
}

}  // namespace
}  // namespace celbox
