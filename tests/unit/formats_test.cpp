#include "art/formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "art/ansi.h"
#include "art/art_codecs.h"
#include "base/pc_colours.h"

namespace celbox {
namespace {

// A file in memory, handed out at most `piece` bytes a read.
class MemoryFile : public FileStream {
 public:
  explicit MemoryFile(std::string bytes, std::size_t piece = SIZE_MAX)
      : bytes_(std::move(bytes)), piece_(piece) {}
  bool isDevice() const override { return false; }
  void write(std::string_view) override { std::abort(); }
  std::size_t read(char*, std::size_t) override { std::abort(); }
  uint64_t size() const override { return bytes_.size(); }
  std::size_t readAt(uint64_t offset, char* buffer, std::size_t size) override {
    if (offset >= bytes_.size()) return 0;
    ++reads;
    return bytes_.copy(buffer, std::min(size, piece_), static_cast<std::size_t>(offset));
  }
  void close() override {}
  int reads = 0;

 private:
  std::string bytes_;
  std::size_t piece_;
};

LoadedDrawing Read(const std::string& name, const std::string& bytes,
                   std::size_t piece = SIZE_MAX) {
  MemoryFile file(bytes, piece);
  return ReadDrawingFile(name, file);
}

std::string Sauce(int width) {
  std::string sauce = "SAUCE00" + std::string(75, ' ') + "20240101" + std::string(4, '\0');
  sauce += "\x01\x01";  // character data, ANSI
  sauce += static_cast<char>(width & 0xFF);
  sauce += static_cast<char>(width >> 8);
  sauce += std::string("\x19\0", 2) + std::string(4, '\0') + std::string(24, '\0');
  return sauce;
}

std::string RowText(const Drawing& drawing, int row) {
  std::string text;
  for (const Cell& cell : drawing.row(row)) text += static_cast<char>(cell.ch);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Larger than the first read, so that the end and the colours lie beyond it.
const std::string kPadding(300'000, ' ');

TEST(DrawingFormats, TheNameOrTheBytesSelect) {
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    std::string_view format;
  };
  const Case cases[] = {
      {"an ANSI name", "PIC.ANS", "A\r\n", "ANSI art"},
      {"an ANSI name in small letters", "pic.ans", "A\nB", "ANSI art"},
      {"a SAUCE record", "PIC.TXT", "ab\x1a" + Sauce(80), "ANSI art"},
      {"a SAUCE record beyond the first read", "PIC.TXT", "ab" + kPadding + "\x1a" + Sauce(80),
       "ANSI art"},
      {"an SGR sequence", "PIC", "\x1b[1;31mA", "ANSI art"},
      {"an SGR sequence beyond the first read", "PIC", "A\r\n" + kPadding + "\x1b[0m", "ANSI art"},
      {"other sequences", "PIC", "\x1b[2JA\r\n", "drawing file"},
      {"a lone LF first", "PIC.CBX", "A\nB\r\n", "Linux text"},
      {"CR LF first", "PIC.TXT", "A\r\nB\n", "drawing file"},
      {"no line end at all", "PIC", "A", "drawing file"},
      {"an empty file", "PIC", "", "drawing file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.name, c.bytes).format->name, c.format) << c.what;
  }
}

TEST(DrawingFormats, AFileIsReadOnceInLargeReads) {
  std::string bytes;
  const std::string dots(200, '.');
  int lines = 0;
  for (; bytes.size() < 3'000'000; ++lines) bytes += "line " + std::to_string(lines) + dots + "\n";
  MemoryFile file(bytes);
  LoadedDrawing loaded = ReadDrawingFile("BIG.TXT", file);
  EXPECT_EQ(RowText(loaded.drawing, 21), "line 20" + dots);
  EXPECT_EQ(loaded.drawing.rows(), lines) << "every line is a row";
  EXPECT_EQ(RowText(loaded.drawing, lines), "line " + std::to_string(lines - 1) + dots);
  // The end apart, every byte once: a read per 256 KiB.
  EXPECT_LE(file.reads, static_cast<int>(bytes.size() / (256 * 1024)) + 2);
}

// The SAUCE record's width decides how the picture wraps from its first byte on, even where the
// record lies far beyond the first read.
TEST(DrawingFormats, TheEndIsReadFirst) {
  std::string picture = std::string(41, 'x') + kPadding;
  LoadedDrawing loaded = Read("ART.ANS", picture + "\x1a" + Sauce(40));
  EXPECT_EQ(RowText(loaded.drawing, 1), std::string(40, 'x'));
  EXPECT_EQ(RowText(loaded.drawing, 2), "x");
  // Colours found late: the file is read from its start as ANSI art.
  std::string late = "A\r\nB" + kPadding + "\x1b[31mC";
  EXPECT_TRUE(Read("LATE.TXT", late).drawing.sameCells(Read("LATE.ANS", late).drawing));
}

// The rules of a text file hold however its bytes arrive: a line end, an end mark or a UTF-8
// character cut between two reads.
TEST(DrawingFormats, ThePiecesOfAFileChangeNothing) {
  const std::string cases[] = {
      "A\r\nB\r\nC",
      "A\r\n\nB\n\rC\r\rD\r\r\nE",
      std::string("A\0\r\0\nB\0\0C", 10),
      "AB\x1a\x1a\x1a"
      "CD\r\n\x1a\r\nEF\x1a\x1a",
      "caf\xc3\xa9 \xe2\x96\x91\nB\r\nC\rD\n",
      "L\r\n" + std::string(500, 'l') + "\r\nM",
      "\x1b[1mA\r\n\x1b[31mB",
      "\x1b[30B" + std::string(200, 'x') + "\x1b[25AY\x1b[1;31;44mZ\x1b[?7hQ\x1b[12\r\nx\x1b[3\x1a",
  };
  for (const std::string& bytes : cases) {
    LoadedDrawing whole = Read("PIC", bytes);
    for (std::size_t piece : {1, 2, 3, 7}) {
      LoadedDrawing cut = Read("PIC", bytes, piece);
      EXPECT_TRUE(cut.drawing == whole.drawing && cut.format == whole.format)
          << "pieces of " << piece << " of " << bytes;
    }
  }
}

// Whatever a format writes, a retrieve reads back as that format, cell for cell.
TEST(DrawingFormats, EachReadsBackWhatItWrites) {
  for (const DrawingFormat& format : DrawingFormats()) {
    if (format.encode == nullptr) continue;  // read only
    Drawing drawing;
    for (int row = 0; row < drawing.rows(); ++row) {
      for (int column = 0; column < kColumns; ++column) {
        int n = row * kColumns + column;
        auto code = static_cast<uint8_t>(33 + n % 223);
        auto colours = static_cast<uint8_t>(format.keepsColours ? n % 128 : 0x0F);
        drawing.set(row + 1, column + 1, Cell{code, colours});
      }
    }
    // An empty last row stays one; a blank on black is a blank, whatever its foreground.
    std::ranges::fill(drawing.rowForWriting(21),
                      Cell{' ', static_cast<uint8_t>(format.keepsColours ? 0x07 : 0x0F)});
    // The formats that carry a font (and a palette, and sixteen backgrounds) get them.
    const bool carriesFont =
        format.encode == EncodeArtworxDrawing || format.encode == EncodeIceDrawDrawing;
    if (carriesFont) {
      drawing.properties.ice = true;
      drawing.properties.palette = kVgaRgb;
      std::string bitmap(256 * 16, '\0');
      for (std::size_t i = 0; i < bitmap.size(); ++i) bitmap[i] = static_cast<char>(i * 7 % 256);
      drawing.properties.font = ArtFont{16, 256, bitmap};
    }
    std::string bytes = format.encode(drawing, {{2026, 1, 1}});
    LoadedDrawing loaded = Read("PIC" + std::string(format.extension), bytes);
    EXPECT_EQ(loaded.format, &format) << format.name;
    if (format.encode == EncodeTundraDrawing) {
      // Its reader numbers the colours by their use: the characters and the colours shown
      // come back, their numbers need not.
      ASSERT_TRUE(loaded.drawing.properties.palette) << format.name;
      const ArtPalette& palette = *loaded.drawing.properties.palette;
      for (int row = 1; row <= drawing.rows(); ++row) {
        for (int column = 1; column <= kColumns; ++column) {
          Cell want = drawing.at(row, column);
          Cell got = loaded.drawing.at(row, column);
          ASSERT_EQ(got.ch, want.ch) << row << "," << column;
          ASSERT_EQ(palette[got.attr & 15], kVgaRgb[want.attr & 15]) << row << "," << column;
          ASSERT_EQ(palette[got.attr >> 4], kVgaRgb[want.attr >> 4]) << row << "," << column;
        }
      }
      EXPECT_EQ(format.encode(loaded.drawing, {{2026, 1, 1}}), bytes) << format.name;
      continue;
    }
    EXPECT_TRUE(loaded.drawing.sameCells(drawing)) << format.name;
    EXPECT_EQ(loaded.drawing.properties.ice, drawing.properties.ice) << format.name;
    if (carriesFont) {
      EXPECT_EQ(loaded.drawing.properties.font, drawing.properties.font) << format.name;
      EXPECT_EQ(loaded.drawing.properties.palette, drawing.properties.palette) << format.name;
    }
    // What a file records beside the cells (a SAUCE record) comes back to be written again.
    EXPECT_EQ(format.encode(loaded.drawing, {{2026, 1, 1}}), bytes) << format.name;
  }
}

TEST(DrawingFormats, SavesAndRescuesChooseByNameAndColours) {
  EXPECT_EQ(FormatForSaving("PIC.ANS").name, "ANSI art");
  EXPECT_EQ(FormatForSaving("C:\\ART\\PIC.ans").name, "ANSI art");
  EXPECT_EQ(FormatForSaving("PIC.CBX").name, "drawing file");
  EXPECT_EQ(FormatForSaving("PIC.TXT").name, "drawing file");
  // Each art format a name saves in.
  for (auto [name, format] : {std::pair{"PIC.xb", "XBin"}, {"PIC.BIN", "BIN"},
                              {"PIC.adf", "ArtWorx ADF"}, {"PIC.IDF", "iCE Draw IDF"},
                              {"PIC.PCB", "PCBoard"}, {"PIC.avt", "Avatar"},
                              {"PIC.TND", "TundraDraw"}}) {
    EXPECT_EQ(FormatForSaving(name).name, format) << name;
  }
  Drawing drawing;
  drawing.fill(Cell{' ', 0x07});
  EXPECT_EQ(FormatForKeeping(drawing).extension, ".CBX");  // blanks on black show no colour
  drawing.set(4, 5, Cell{'A', 0x0F});
  EXPECT_EQ(FormatForKeeping(drawing).extension, ".CBX");
  // A colour mode or a record of its own is kept only where the colours are.
  for (DrawingProperties properties :
       {DrawingProperties{true, std::nullopt}, DrawingProperties{false, SauceRecord{}}}) {
    Drawing withProperties = drawing;
    withProperties.properties = properties;
    EXPECT_EQ(FormatForKeeping(withProperties).extension, ".ANS");
  }
  drawing.set(4, 6, Cell{'B', 0x1E});
  EXPECT_EQ(FormatForKeeping(drawing).extension, ".ANS");
}

}  // namespace
}  // namespace celbox
