// The art readers beside libansilove, an independent reader of every one of these formats: each
// fixture is rendered by libansilove and, from the cells this program reads, with the same font
// and palette; the two pictures must agree pixel for pixel, so every cell's character, colours,
// place, font glyph and palette entry agree. Written files are read back by libansilove too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "art/artworx.h"
#include "art/binary_text.h"
#include "art/icedraw.h"
#include "art/pcboard.h"
#include "art/tundra.h"
#include "art/xbin.h"
#include "base/pc_colours.h"
#include "support/art_fixtures.h"

#ifdef CELBOX_ANSILOVE
#include <ansilove.h>
#include <png.h>
#endif

namespace celbox {
namespace {

using namespace fixtures;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

#ifdef CELBOX_ANSILOVE
// libansilove draws attribute bit 7 as a bright background whatever the file's colour mode: the
// pictures of blinking cells are compared in iCE files only.
std::vector<Cell> WithoutBlink(std::vector<Cell> cells) {
  for (Cell& cell : cells) cell.attr &= 0x7F;
  return cells;
}

std::vector<Cell> Row80(char ch, uint8_t attr) {
  return std::vector<Cell>(80, Cell{static_cast<uint8_t>(ch), attr});
}

using Renderer = int (*)(ansilove_ctx*, ansilove_options*);

// libansilove's picture of `bytes`, read from a file as its loader reads one.
Picture Ansilove(Renderer render, const std::string& bytes, int columns = 0, bool ice = false) {
  std::string path =
      (std::filesystem::temp_directory_path() / "celbox-ansilove-XXXXXX").string();
  int fd = mkstemp(path.data());
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  ansilove_ctx ctx;
  ansilove_options options;
  ansilove_init(&ctx, &options);
  options.bits = 8;
  options.columns = static_cast<int16_t>(columns);
  options.icecolors = ice;
  Picture picture;
  EXPECT_EQ(ansilove_loadfile(&ctx, path.c_str()), 0);
  unlink(path.c_str());
  if (render(&ctx, &options) != 0) {
    ADD_FAILURE() << "libansilove: " << ansilove_error(&ctx);
    ansilove_clean(&ctx);
    return picture;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, ctx.png.buffer, ctx.png.length)) {
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
      picture.width = static_cast<int>(image.width);
      picture.height = static_cast<int>(image.height);
      for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        picture.pixels.push_back(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
      }
    }
  }
  ansilove_clean(&ctx);
  return picture;
}

// libansilove's own VGA font, taken from its picture of a BIN of the 256 codes in white on black.
const std::string& AnsiloveFont() {
  static const std::string font = [] {
    std::vector<Cell> cells;
    for (int c = 0; c < 256; ++c) cells.push_back({static_cast<uint8_t>(c), 0x0F});
    Picture atlas = Ansilove(ansilove_binary, Pairs(cells), 16);
    std::string bitmap;
    for (int c = 0; c < 256 && atlas.width == 128; ++c) {
      for (int y = 0; y < 16; ++y) {
        uint8_t row = 0;
        for (int x = 0; x < 8; ++x) {
          if (atlas.at(c % 16 * 8 + x, c / 16 * 16 + y) != 0)
            row |= static_cast<uint8_t>(0x80 >> x);
        }
        bitmap += static_cast<char>(row);
      }
    }
    return bitmap;
  }();
  return font;
}

// The picture of the cells read, drawn with their font (else libansilove's) and palette (else
// the VGA's): what libansilove must show.
Picture Expected(const ArtImage& image) {
  const ArtFont font = image.font.value_or(ArtFont{16, 256, AnsiloveFont()});
  const ArtPalette palette = image.palette.value_or(kVgaRgb);
  Picture picture;
  picture.width = image.width * 8;
  picture.height = image.height * font.height;
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int row = 0; row < image.height; ++row) {
    for (int column = 0; column < image.width; ++column) {
      Cell cell = image.at(row, column);
      int background = image.ice ? cell.attr >> 4 : (cell.attr >> 4) & 7;
      std::size_t glyph = cell.ch + (font.glyphs == 512 && (cell.attr & 8) ? 256u : 0u);
      for (int y = 0; y < font.height; ++y) {
        uint8_t bits = static_cast<uint8_t>(font.bitmap[glyph * font.height + y]);
        for (int x = 0; x < 8; ++x) {
          picture.pixels[static_cast<std::size_t>(row * font.height + y) * picture.width +
                         column * 8 + x] =
              palette[(bits & (0x80 >> x)) ? cell.attr & 15 : background];
        }
      }
    }
  }
  return picture;
}

// The first cell whose pixels differ, as text, or empty.
std::string FirstDifference(const Picture& theirs, const Picture& ours, int cellHeight) {
  if (theirs.width != ours.width || theirs.height != ours.height) {
    return "libansilove's picture is " + std::to_string(theirs.width) + " x " +
           std::to_string(theirs.height) + ", ours " + std::to_string(ours.width) + " x " +
           std::to_string(ours.height);
  }
  for (std::size_t i = 0; i < ours.pixels.size(); ++i) {
    if (theirs.pixels[i] != ours.pixels[i]) {
      int x = static_cast<int>(i % ours.width);
      int y = static_cast<int>(i / ours.width);
      char text[96];
      std::snprintf(text, sizeof text, "cell row %d column %d: theirs %06X, ours %06X",
                    y / cellHeight, x / 8, theirs.pixels[i], ours.pixels[i]);
      return text;
    }
  }
  return "";
}
#endif

TEST(ArtBesideAnsilove, EveryReaderAgreesPixelForPixel) {
#ifndef CELBOX_ANSILOVE
  GTEST_SKIP() << "needs libansilove (libansilove-dev)";
#else
  ASSERT_EQ(AnsiloveFont().size(), 4096u);
  std::vector<Cell> every = Pattern(80, 4).cells;  // every code, every attribute
  ArtImage xbinCells = Pattern(20, 13);
  std::string font512 = TestFont(12, 512, 5);
  struct Case {
    const char* name;
    std::string file;
    ArtRead (*read)(std::string_view);
    Renderer render;
    int columns;
    bool ice;
    // libansilove sizes a TundraDraw picture counting rows from 1 but moves to rows counted from
    // 0: after a move its picture lacks the last row, which is compared without it.
    bool lastRowCut = false;
  };
  const Case cases[] = {
      {"XBin plain", XBinHeader(20, 13, 16, 0) + Pairs(WithoutBlink(xbinCells.cells)), ReadXBin,
       ansilove_xbin, 0, false},
      {"XBin palette, font 512, iCE",
       XBinHeader(20, 13, 12, 0x01 | 0x02 | 0x08 | 0x10) + TestDac(9) + font512 +
           Pairs(xbinCells.cells),
       ReadXBin, ansilove_xbin, 0, true},
      {"XBin compressed",
       XBinHeader(4, 3, 16, 0x04) + std::string("\x00", 1) + "A\x01" +
           "\x42"
           "B\x02\x03\x04" +
           "\x82\x05"
           "CDE" +
           "\xC4"
           "F\x06",
       ReadXBin, ansilove_xbin, 0, false},
      {"BIN 160", Pairs(WithoutBlink(Pattern(160, 3, 0, 3).cells)), ReadBin, ansilove_binary, 0,
       false},
      {"ADF", Artworx(every, 4), ReadArtworx, ansilove_artworx, 0, true},
      {"IDF",
       IceDraw(80, 3,
               Pairs(Row80('Q', 0x1E)) + IceDrawRun(150, {0xDB, 0x5C}) +
                   Pairs(Pattern(10, 1, 60).cells),
               7),
       ReadIceDraw, ansilove_icedraw, 0, true},
      {"TundraDraw",
       TundraHeader() + TundraColour(6, 'T', 0xFF8000, 0x203040) + "undra" +
           TundraColour(2, '!', 0x00FFFF) + TundraMove(1, 70) + TundraColour(4, '#', 0x400040) +
           "end of row, wrapped",
       ReadTundra, ansilove_tundra, 0, true, true},
      {"PCBoard",
       "@X1FWhite on blue @X0Egrey@X4Bcyan on red\r\n\r\nthird row\r\n@X07" + std::string(85, '=') +
           "\r\n",
       ReadPcBoard, ansilove_pcboard, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtRead read = c.read(c.file);
    ASSERT_TRUE(read.image) << read.error;
    EXPECT_EQ(read.image->ice, c.ice);
    Picture theirs = Ansilove(c.render, c.file, c.columns, c.ice);
    Picture ours = Expected(*read.image);
    if (c.lastRowCut) {
      ours.height -= 16;
      ours.pixels.resize(static_cast<std::size_t>(ours.width) * ours.height);
    }
    EXPECT_EQ(FirstDifference(theirs, ours, read.image->font ? read.image->font->height : 16), "");
  }
#endif
}

TEST(ArtBesideAnsilove, WrittenFilesReadBack) {
#ifndef CELBOX_ANSILOVE
  GTEST_SKIP() << "needs libansilove (libansilove-dev)";
#else
  ArtImage runs = Pattern(70, 4, 40, 0);
  for (std::size_t i = 0; i < runs.cells.size(); ++i) {
    if (i % 5 < 3) runs.cells[i] = {'=', static_cast<uint8_t>(i / 7)};
  }
  ArtImage dressed = Pattern(30, 6);
  dressed.ice = true;
  dressed.palette =
      ArtPalette{0x000000, 0x0000FC, 0x00FC00, 0x00FCFC, 0xFC0000, 0xFC00FC, 0xFCFC00, 0xC0C0C0,
                 0x404040, 0x4040FC, 0x40FC40, 0x40FCFC, 0xFC4040, 0xFC40FC, 0xFCFC40, 0xFCFCFC};
  dressed.font = ArtFont{16, 256, TestFont(16, 256, 2)};
  for (const ArtImage& image : {runs, dressed}) {
    std::string file = WriteXBin(image, "20270105");
    // libansilove reads the whole file: the picture's bytes are what it is given.
    std::string art(SplitSauce(file).art);
    ArtRead back = ReadXBin(file);
    ASSERT_TRUE(back.image);
    EXPECT_EQ(back.image->cells, image.cells);
    EXPECT_EQ(FirstDifference(Ansilove(ansilove_xbin, art), Expected(*back.image), 16), "");
  }
  ArtImage bin = Pattern(40, 5, 0, 3);
  bin.cells = WithoutBlink(bin.cells);
  bool widened = false;
  std::string error;
  std::string file = WriteBin(bin, "20270105", widened, error);
  EXPECT_EQ(FirstDifference(Ansilove(ansilove_binary, std::string(SplitSauce(file).art), 40),
                            Expected(bin), 16),
            "");

  // ADF and IDF with their font and palette; IDF with runs and cells of character 1 (which
  // libansilove takes for a run's mark whatever their colour); PCBoard with its colour codes (no @, which libansilove drops
  // where it starts no code, and no blink, which it shows bright).
  ArtImage fonted = Pattern(80, 5);
  fonted.ice = true;
  fonted.font = ArtFont{16, 256, TestFont(16, 256, 4)};
  fonted.palette = ArtPalette{};
  for (int i = 0; i < 16; ++i) (*fonted.palette)[i] = SixBitColour(TestDac(5).substr(3 * i, 3));
  // TundraDraw keeps no font: its colours in 24 bits. libansilove takes the codes of the
  // commands (1, 2, 4, 6) for commands even inside a colour command: they are left out here.
  ArtImage fonted24 = fonted;
  fonted24.font.reset();
  for (Cell& cell : fonted24.cells) {
    if (cell.ch == 1 || cell.ch == 2 || cell.ch == 4 || cell.ch == 6) cell.ch = '+';
  }
  ArtImage idfRuns = fonted;
  for (int i = 0; i < 300; ++i) idfRuns.cells[90 + i] = {0xB1, 0x3C};
  ArtImage pcb = Pattern(80, 4, 0, 0);
  for (std::size_t i = 0; i < pcb.cells.size(); ++i) {
    uint8_t ch = static_cast<uint8_t>(32 + i % 224);
    pcb.cells[i] = {ch == '@' ? uint8_t{'.'} : ch, static_cast<uint8_t>((i / 3 * 11) & 0x7F)};
  }
  const struct {
    const char* name;
    std::string (*write)(const ArtImage&, std::string_view, std::string&);
    ArtRead (*read)(std::string_view);
    Renderer render;
    ArtImage image;
  } written[] = {
      {"ADF", WriteArtworx, ReadArtworx, ansilove_artworx, fonted},
      {"IDF", WriteIceDraw, ReadIceDraw, ansilove_icedraw, idfRuns},
      {"PCBoard", WritePcBoard, ReadPcBoard, ansilove_pcboard, pcb},
      {"TundraDraw", WriteTundra, ReadTundra, ansilove_tundra, fonted24},
  };
  for (const auto& c : written) {
    SCOPED_TRACE(c.name);
    std::string error;
    std::string bytes = c.write(c.image, "20270105", error);
    ASSERT_EQ(error, "");
    ArtRead back = c.read(bytes);
    ASSERT_TRUE(back.image);
    // TundraDraw's reader numbers the colours anew: the pictures compare what is shown.
    if (c.read != ReadTundra) {
      EXPECT_EQ(back.image->cells, c.image.cells);
    }
    EXPECT_EQ(FirstDifference(Expected(*back.image), Expected(c.image), 16), "");
    // Without the record, as the XBin above: libansilove takes an IDF's font from the end.
    EXPECT_EQ(FirstDifference(Ansilove(c.render, std::string(SplitSauce(bytes).art), 0,
                                       c.image.ice),
                              Expected(c.image), 16),
              "");
  }
#endif
}

}  // namespace
}  // namespace celbox
