// The art formats as rows of the format table: chosen by their bytes, their record or their name,
// read whole with their palette, font and record, refused with a reason, and saved as XBin and
// BIN by the program's own save.
#include <gtest/gtest.h>

#include <string>

#include "art/art_codecs.h"
#include "art/binary_text.h"
#include "art/cat.h"
#include "art/formats.h"
#include "art/xbin.h"
#include "control/startup.h"
#include "files/file_menu.h"
#include "files/retrieve.h"
#include "support/art_fixtures.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using namespace fixtures;

LoadedDrawing Read(const std::string& name, const std::string& bytes) {
  return ReadDrawingBytes(name, bytes);
}

TEST(ArtTable, EachFormatIsChosenByItsBytesRecordOrNameAndReadWhole) {
  ArtImage pattern = Pattern(80, 3);
  std::string xbin = XBinHeader(100, 30, 16, 0x01 | 0x02) + TestDac() + TestFont(16, 256) +
                     Pairs(Pattern(100, 30).cells);
  struct Case {
    std::string name;
    std::string file;
    std::string format;
    int columns, rows;
    bool palette, font;
  };
  const Case cases[] = {
      {"PIC", xbin, "XBin", 100, 30, true, true},
      {"PIC.ANS", xbin, "XBin", 100, 30, true, true},  // the bytes outrank the name
      {"PIC", WithSauce(Pairs(pattern.cells), kSauceBinaryText, 40), "BIN", 80, 21, false, false},
      {"PIC.BIN", Pairs(Pattern(160, 2).cells), "BIN", 160, 21, false, false},
      {"PIC", Artworx(pattern.cells), "ArtWorx ADF", 80, 21, true, true},
      {"PIC", IceDraw(80, 3, Pairs(pattern.cells)), "iCE Draw IDF", 80, 21, true, true},
      {"PIC", TundraHeader() + TundraColour(6, 'T', 0xFF8000, 0x000040), "TundraDraw", 80, 21, true,
       false},
      {"PIC", "@X1FHi\r\n", "PCBoard", 80, 21, false, false},
      {"PIC.PCB", "Hi\r\n", "PCBoard", 80, 21, false, false},
      {"PIC", "\x16\x01\x1fHi\r\n", "Avatar", 80, 21, false, false},
      {"PIC.ANS", "@X1FHi\r\n", "ANSI art", 80, 21, false, false},  // a name of ANSI art
      {"NOTE.TXT", std::string("A\0B\0\r\n", 6), "drawing file", 80, 21, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + " as " + c.name);
    LoadedDrawing loaded = Read(c.name, c.file);
    ASSERT_TRUE(loaded.format);
    EXPECT_EQ(loaded.format->name, c.format);
    EXPECT_EQ(loaded.drawing.columns(), c.columns);
    EXPECT_EQ(loaded.drawing.rows(), c.rows);
    EXPECT_EQ(loaded.drawing.properties.palette.has_value(), c.palette);
    EXPECT_EQ(loaded.drawing.properties.font.has_value(), c.font);
  }
  // Every cell of a picture larger than the screen, in its place.
  LoadedDrawing big = Read("PIC", xbin);
  ArtImage cells = Pattern(100, 30);
  for (int row = 1; row <= 30; ++row) {
    for (int column = 1; column <= 100; ++column) {
      ASSERT_EQ(big.drawing.at(row, column), cells.at(row - 1, column - 1));
    }
  }
}

TEST(ArtTable, FilesThatCannotBeReadAreRefusedWithTheReason) {
  std::string executable = std::string(
      "\x7f"
      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3e\0",
      20);
  for (int i = 0; i < 30; ++i) executable += std::string("\x01\x02\0\0\x05\x06\0\x08", 8);
  struct Case {
    std::string name;
    std::string file;
    std::string reason;
  };
  const Case cases[] = {
      {"PROGRAM", executable, "not a drawing"},
      {"PIC.XB", "XBIN\x1a\x05", "XBin file: not an XBin file"},
      {"PIC", XBinHeader(0, 1, 16, 0), "XBin file: its header says it has no cells"},
      {"PIC.ADF", "\x01short", "ArtWorx ADF file: it is too short"},
      {"PIC", XBinHeader(3001, 1, 16, 0), "XBin file: it is 3001 x 1 cells, more than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Read(c.name, c.file);
      ADD_FAILURE() << "loaded";
    } catch (const DrawingRefused& refused) {
      EXPECT_NE(refused.reason().find(c.reason), std::string::npos) << refused.reason();
      // Too large is said as any file too large is.
      EXPECT_EQ(refused.number(), c.reason.find("more than") != std::string::npos
                                      ? failures::kDrawingTooLarge
                                      : failures::kNotADrawing);
      EXPECT_TRUE(CausedOutside(refused)) << "the program goes on with its drawing";
    }
  }
}

TEST(ArtTable, SavesAndRescuesChooseXBinAndBin) {
  EXPECT_EQ(FormatForSaving("PIC.XB").name, "XBin");
  EXPECT_EQ(FormatForSaving("pic.bin").name, "BIN");
  EXPECT_EQ(FormatForSaving("PIC.ADF").name, "ArtWorx ADF");
  EXPECT_EQ(FormatForSaving("PIC.TND").name, "TundraDraw");
  Drawing drawing;
  drawing.set(1, 1, Cell{'A', 0x1E});
  EXPECT_EQ(FormatForKeeping(drawing).name, "ANSI art");
  drawing.properties.font = ArtFont{16, 256, TestFont(16, 256)};
  EXPECT_EQ(FormatForKeeping(drawing).name, "XBin");
}

TEST(ArtTable, AnOddWidthSavedAsBinGetsABlankColumn) {
  Drawing drawing(81, 21);
  drawing.set(3, 81, Cell{'Z', 0x4E});
  std::string file = EncodeBinDrawing(drawing, {{2027, 1, 5}});
  EXPECT_TRUE(BinWidened(drawing));
  LoadedDrawing back = Read("PIC.BIN", file);
  EXPECT_EQ(back.drawing.columns(), 82);
  EXPECT_EQ(back.drawing.at(3, 81), (Cell{'Z', 0x4E}));
  EXPECT_EQ(back.drawing.at(3, 82), (Cell{32, 7}));
  Drawing fontedWide(81, 21);
  fontedWide.properties.font = ArtFont{16, 256, TestFont(16, 256)};
  Drawing pcboardLineEnd;
  pcboardLineEnd.set(2, 2, Cell{'\r', 7});
  const struct {
    const char* name;
    std::string (*encode)(const Drawing&, const EncodeContext&);
    Drawing drawing;
  } refusals[] = {
      {"BIN of 600 columns", EncodeBinDrawing, Drawing(600, 2)},
      {"ADF of 81 columns", EncodeArtworxDrawing, fontedWide},
      {"IDF without a font", EncodeIceDrawDrawing, Drawing()},
      {"PCBoard with a line end", EncodePcBoardDrawing, pcboardLineEnd},
  };
  for (const auto& c : refusals) {
    try {
      c.encode(c.drawing, {{2027, 1, 5}});
      ADD_FAILURE() << c.name << " written";
    } catch (const DrawingRefused& refused) {
      EXPECT_EQ(refused.number(), failures::kTooLargeForFormat) << c.name;
      EXPECT_TRUE(CausedOutside(refused)) << "the program goes on with its drawing";
    }
  }
}

// --cat shows a file's palette as the nearest of the terminal's sixteen, as the terminal does.
TEST(ArtTable, CatShowsThePaletteAsTheNearestPcColours) {
  std::string dac(48, '\0');
  dac[3] = 42;   // colour 1: a red, where the VGA has blue
  dac[44] = 63;  // colour 14: a blue, where the VGA has yellow
  dac[45] = 63;
  dac[46] = 63;
  dac[47] = 63;
  std::string file = XBinHeader(2, 1, 16, 0x01) + Pairs({{'r', 0x01}, {'b', 0x0E}});
  file.insert(11, dac);
  LoadedDrawing loaded = Read("PIC", file);
  const std::string text = DrawingText(loaded, true);
  // Red and blue, as the file has them.
  EXPECT_NE(text.find("\x1b[0;31;40mr"), std::string::npos) << text;
  EXPECT_NE(text.find("34;40mb"), std::string::npos) << text;
}

class ArtRetrieveTest : public ::testing::Test {
 protected:
  ArtRetrieveTest() { SetUpDrawing(p); }
  void Menu(const std::string& choice, const std::string& name) {
    host.after(0.1).text(choice).after(0.1).text(name).enter();
    FileMenu(p);
  }
  testing::ScriptedHost host;
  Program p{host.ports()};
};

TEST_F(ArtRetrieveTest, PaletteAndFontComeBackInAnXBinSaveAndOtherFormatsSaySo) {
  std::string font = TestFont(16, 256, 1);
  std::string dac = TestDac(2);
  ArtImage pattern = Pattern(80, 21, 65, 1);
  host.writeFile("ART.XB", XBinHeader(80, 21, 16, 0x01 | 0x02 | 0x08) + dac + font +
                               Pairs(pattern.cells) + "zz");
  Menu("R", "ART.XB");
  // The terminal shows the VGA's font: where the file's shows is said once.
  EXPECT_EQ(p.fileNotices, (std::vector<std::string>{
                               "2 bytes after the picture were not loaded",
                               "the file's font shows in the window (--window) and in --png"}));
  ASSERT_TRUE(p.drawing.properties.font);
  EXPECT_EQ(p.drawing.properties.font->bitmap, font);
  EXPECT_TRUE(p.drawing.properties.ice);
  EXPECT_EQ(p.drawing.at(2, 1), pattern.at(1, 0));
  // Every code is a glyph on the page too, the bell and the line ends among them.
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(p.console.cellAt(kDrawingPage, 1, column), pattern.at(0, column - 1)) << column;
  }

  Menu("S", "COPY.XB");
  EXPECT_TRUE(p.fileNotices.empty());
  ArtRead saved = ReadXBin(host.readFile("COPY.XB"));
  ASSERT_TRUE(saved.image);
  EXPECT_EQ(saved.image->font, p.drawing.properties.font);
  EXPECT_EQ(saved.image->palette, p.drawing.properties.palette);
  EXPECT_EQ(saved.image->cells, pattern.cells);

  Menu("S", "COPY.ANS");
  ASSERT_EQ(p.fileNotices.size(), 1u);
  EXPECT_NE(p.fileNotices[0].find("save as .XB"), std::string::npos);

  Menu("R", "COPY.XB");
  EXPECT_TRUE(p.fileNotices.empty());
  // The screen shows with the file's palette and font.
  p.console.present();
  ASSERT_TRUE(host.lastFrame().palette);
  EXPECT_EQ(*host.lastFrame().palette, *p.drawing.properties.palette);
  ASSERT_TRUE(host.lastFrame().font);
  EXPECT_EQ(host.lastFrame().font->bitmap, font);
}

TEST_F(ArtRetrieveTest, ABinTooWideForItsRecordIsNotWrittenAndTheOldFileStays) {
  host.writeFile("WIDE.BIN", "old");
  p.drawing.resize(600, 21);
  p.drawing.set(1, 600, Cell{'z', 0x1F});
  const Drawing before = p.drawing;
  host.after(0.1).text("S").after(0.1).text("WIDE.BIN").enter();
  EXPECT_THROW(FileMenu(p), DrawingRefused);
  EXPECT_EQ(host.readFile("WIDE.BIN"), "old");
  EXPECT_TRUE(p.drawing == before);
}

// The short notice of a refusal, then its reason, and drawing goes on.
TEST(ArtRefusal, TheReasonFollowsTheNoticeAndDrawingGoesOn) {
  testing::ScriptedHost host;
  Program p{host.ports()};
  host.writeFile("JUNK.XB", "XBIN\x1a\x01");
  host.after(0.1).move(30, 10).after(0.1).fkey(5).after(0.2).text("r");
  host.after(0.2).text("JUNK.XB").after(0.1).enter().after(4).move(31, 10);
  ASSERT_FALSE(testing::RunScript(p).exited);
  EXPECT_EQ(p.fileNotices, std::vector<std::string>{"XBin file: not an XBin file"});
  EXPECT_FALSE(p.recoveryHandling);
}

TEST_F(ArtRetrieveTest, ARefusedFileLeavesTheDrawingAsItWas) {
  p.console.SetCursor(2, 2);
  p.console.WriteText("mine");
  const Drawing before = p.drawing;
  host.writeFile("JUNK.XB", "XBIN\x1a\x01");
  host.after(0.1).text("R").after(0.1).text("JUNK.XB").enter();
  EXPECT_THROW(FileMenu(p), DrawingRefused);
  EXPECT_TRUE(p.drawing == before);
}

}  // namespace
}  // namespace celbox

namespace celbox {
namespace {

// A row of exactly 80 characters followed by a line end: a terminal, where UTF-8 art is made,
// wraps only at the next character, so the line end ends that row; DOS wrapped at once and the
// line end added an empty row, which code page 437 art keeps.
TEST(ArtWrap, UTF8RowsWrapAsTerminalsDoAndCodePage437RowsAsDos) {
  const std::string full80 = std::string(79, '=') + "\xe2\x96\x88";  // 79 = and a full block
  const std::string cp437 = std::string(79, '=') + "\xdb";
  struct Case {
    const char* what;
    std::string file;
    int nextRow;  // where "next" lands
  };
  const Case cases[] = {
      {"UTF-8, CR LF", full80 + "\r\nnext", 2},
      {"UTF-8, LF", full80 + "\nnext", 2},
      {"UTF-8, colours between", full80 + "\x1b[0m\r\nnext", 2},
      {"UTF-8, wrapped by the next character", full80 + "next", 2},
      {"code page 437, CR LF", cp437 + "\r\nnext", 3},
      {"code page 437, wrapped", cp437 + "next", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawing drawing = ReadDrawingBytes("ART.ANS", c.file).drawing;
    EXPECT_EQ(drawing.at(1, 80).ch, 0xDB);
    EXPECT_EQ(drawing.at(c.nextRow, 1).ch, 'n');
    EXPECT_EQ(drawing.at(c.nextRow, 4).ch, 't');
  }
}

}  // namespace
}  // namespace celbox
