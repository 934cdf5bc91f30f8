// Art larger than the page, made here: a retrieve keeps every row and column, the last row can
// be edited, and a save under a new name writes all of it back; a file past the largest drawing
// is refused and the drawing before it stays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "art/ansi.h"
#include "art/formats.h"
#include "base/failure.h"
#include "base/sauce.h"
#include "control/startup.h"
#include "files/file_menu.h"
#include "files/rescue.h"
#include "files/retrieve.h"
#include "program/program.h"
#include "screen/bottom_bar.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

// A picture as another editor writes one: rows of shades and blocks whose colours change along
// the row, a reset after each, and a SAUCE record with its width and lines.
std::string MadeArt(int columns, int rows) {
  std::string art;
  for (int row = 1; row <= rows; ++row) {
    // A full row wraps by itself, as the art world writes it; a shorter one ends with CR LF.
    const bool full = row % 5 != 2;
    for (int column = 1; column <= (full ? columns : columns - 3); ++column) {
      if (column % 7 == 1) {
        art += "\x1b[0;3" + std::to_string((row + column) % 8) + ";4" +
               std::to_string((row / 3 + column / 7) % 8) + "m";
      }
      art += static_cast<char>(176 + (row * 3 + column) % 4);
    }
    art += "\x1b[0m";
    if (!full) art += "\r\n";
  }
  SauceRecord record;
  record.title = "Made for the test";
  record.tInfo1 = static_cast<uint16_t>(columns);
  record.tInfo2 = static_cast<uint16_t>(rows);
  record.fileSize = static_cast<uint32_t>(art.size());
  record.tInfoS = "IBM VGA";
  return art + "\x1a" + EncodeSauce(record);
}

class LargeArtTest : public ::testing::Test {
 protected:
  // The viewer, an independent reader, renders the saved file as wide and as tall as the
  // drawing: 8 x 16 pixels a cell.
  static void ExpectViewerSize(const std::string& file, int columns, int rows) {
    if (std::system("command -v ansilove >/dev/null 2>&1 && command -v identify >/dev/null 2>&1") !=
        0) {
      return;  // the viewer is not installed
    }
    const std::string base = ::testing::TempDir() + "celbox_large." + std::to_string(getpid());
    std::ofstream(base + ".ans", std::ios::binary) << file;
    const std::string command = "ansilove -S -o '" + base + ".png' '" + base +
                                ".ans' >/dev/null 2>&1 && identify -format '%w %h' '" + base +
                                ".png'";
    int width = 0, height = 0;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      EXPECT_EQ(std::fscanf(pipe, "%d %d", &width, &height), 2);
      pclose(pipe);
    }
    std::remove((base + ".ans").c_str());
    std::remove((base + ".png").c_str());
    EXPECT_EQ(width, columns * 8);
    EXPECT_EQ(height, rows * 16);
  }

  LargeArtTest() { SetUpDrawing(p); }

  void Retrieve(const std::string& name) {
    host.after(0.1).text(name).enter();
    p.toolRunning = true;
    RetrieveDrawing(p);
  }
  void Save(const std::string& name) {
    host.after(0.1).text("S").after(0.1).text(name).enter();
    FileMenu(p);
  }
  // Types a character at a drawing cell as a tool does: the page moved to show it, the cell
  // written on the page.
  void TypeAt(int row, int column, char ch) {
    p.view.moveTo(row - DrawingView::kRows + 1, column - kColumns + 1);
    p.console.SelectPages(kDrawingPage, kDrawingPage);
    p.console.SetColors(14, 1);
    p.console.SetCursor(row - p.view.top() + 1, column - p.view.left() + 1);
    p.console.WriteText(std::string(1, ch));
  }

  testing::ScriptedHost host;
  Program p{host.ports()};
};

TEST_F(LargeArtTest, ArtOfAnySizeLoadsWholeIsEditedAtItsEndAndSavedWhole) {
  const struct {
    const char* what;
    int columns, rows;
  } cases[] = {{"a tall piece", 80, 400}, {"a wide piece", 160, 30}, {"the tallest", 80, 20000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = MadeArt(c.columns, c.rows);
    host.writeFile("ART.ANS", file);
    Retrieve("ART.ANS");
    ASSERT_EQ(p.drawing.columns(), c.columns);
    ASSERT_EQ(p.drawing.rows(), c.rows);
    const Drawing read = ReadDrawingBytes("ART.ANS", file).drawing;
    EXPECT_TRUE(p.drawing.sameCells(read)) << "the drawing is the whole file";
    EXPECT_EQ(p.drawing.at(c.rows, c.columns).ch, 176 + (c.rows * 3 + c.columns) % 4);

    TypeAt(c.rows, c.columns, 'Z');
    EXPECT_TRUE(p.drawing.at(c.rows, c.columns) == (Cell{'Z', 0x1E}));
    Save("COPY.ANS");
    const std::string saved = host.readFile("COPY.ANS");
    std::optional<SauceRecord> record = ParseSauce(saved);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->tInfo1, c.columns);
    EXPECT_EQ(record->tInfo2, c.rows);
    EXPECT_EQ(record->title, "Made for the test");
    const Drawing back = ReadDrawingBytes("COPY.ANS", saved).drawing;
    EXPECT_TRUE(back.sameCells(p.drawing)) << "the saved file reads back cell for cell";
    if (c.rows <= 400) ExpectViewerSize(saved, c.columns, c.rows);

    // And once more: a retrieve of the copy and a save under the offered name write the same.
    Retrieve("COPY.ANS");
    Save("COPY.ANS");
    EXPECT_EQ(host.readFile("COPY.ANS"), saved);
  }
}

// The plain drawing file keeps all its lines: 21 for a drawing of 21 rows, as always.
TEST_F(LargeArtTest, TextKeepsEveryLine) {
  std::string text;
  for (int line = 1; line <= 300; ++line) text += "line " + std::to_string(line) + "\r\n";
  host.writeFile("LONG.CBX", text);
  Retrieve("LONG.CBX");
  EXPECT_EQ(p.drawing.rows(), 300);
  Save("COPY.CBX");
  EXPECT_EQ(host.readFile("COPY.CBX"), text);

  host.writeFile("SHORT.CBX", "one\r\ntwo\r\n");
  Retrieve("SHORT.CBX");
  EXPECT_EQ(p.drawing.rows(), 21) << "a drawing is never smaller than a new one";
  Save("COPY.CBX");
  std::string lines = "one\r\ntwo\r\n";
  for (int line = 3; line <= 21; ++line) lines += "\r\n";
  EXPECT_EQ(host.readFile("COPY.CBX"), lines);
}

TEST_F(LargeArtTest, AFilePastTheLargestDrawingIsRefusedAndTheDrawingStays) {
  std::string tooManyLines;
  for (int line = 0; line <= Drawing::kMostRows; ++line) tooManyLines += "x\r\n";
  SauceRecord wide;
  wide.tInfo1 = 3001;
  wide.tInfo2 = 1;
  const struct {
    const char* what;
    std::string name, bytes;
  } cases[] = {
      {"a character on row 20,001", "DEEP.ANS", "\x1b[20001;1Hx"},
      {"lines wrapped at 3,001 columns", "WIDE.ANS", "x\x1a" + EncodeSauce(wide)},
      {"20,001 lines of text", "TALL.TXT", tooManyLines},
      {"a line of 3,001 characters", "WIDE.TXT", std::string(3001, 'x') + "\r\n"},
  };
  host.writeFile("ART.ANS", MadeArt(100, 50));
  Retrieve("ART.ANS");
  const Drawing before = p.drawing;
  for (const auto& c : cases) {
    host.writeFile(c.name, c.bytes);
    try {
      Retrieve(c.name);
      ADD_FAILURE() << c.what << " is read";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), failures::kDrawingTooLarge) << c.what;
    }
    EXPECT_TRUE(p.drawing == before) << c.what;
  }
  // At the limits themselves the file is read.
  host.writeFile("EDGE.ANS", "\x1b[20000;3000Hx\x1a" + [] {
    SauceRecord record;
    record.tInfo1 = 3000;
    return EncodeSauce(record);
  }());
  Retrieve("EDGE.ANS");
  EXPECT_EQ(p.drawing.columns(), 3000);
  EXPECT_EQ(p.drawing.rows(), 20000);
  EXPECT_EQ(p.drawing.at(20000, 3000).ch, 'x');
}

// F10 clears every row of the drawing, not only the page's, and keeps its size.
TEST_F(LargeArtTest, ClearingTakesTheWholeDrawingAndKeepsItsSize) {
  host.writeFile("ART.ANS", MadeArt(160, 400));
  Retrieve("ART.ANS");
  {
    UndoStep step(p.history);
    ClearDrawing(p);
  }
  EXPECT_EQ(p.drawing.columns(), 160);
  EXPECT_EQ(p.drawing.rows(), 400);
  for (int row : {1, 21, 22, 400}) {
    for (int column : {1, 80, 81, 160}) EXPECT_EQ(p.drawing.at(row, column).ch, ' ') << row;
  }
  EXPECT_TRUE(p.history.undo());
  EXPECT_EQ(p.drawing.at(400, 160).ch, 176 + (400 * 3 + 160) % 4);
}

// Named on the command line, a file past the limits is refused (the notice is "  TOO LARGE  ",
// as RecoveryFromOutside checks) and the program goes on with a new drawing.
TEST(LargeArtStart, AFileTooLargeAtStartIsRefusedWithANotice) {
  testing::ScriptedHost host;
  Program p{host.ports()};
  host.writeFile("DEEP.ANS", "\x1b[20001;1Hx");
  host.after(0.4).move(40, 10).after(1.5).move(41, 10);
  ASSERT_FALSE(testing::RunScript(p, "DEEP.ANS").exited);
  EXPECT_EQ(p.drawing.rows(), 21);
  EXPECT_EQ(p.drawing.columns(), 80);
}

// The rescue file holds every row, not the page's.
TEST_F(LargeArtTest, TheRescueFileHoldsTheWholeDrawing) {
  host.writeFile("ART.ANS", MadeArt(80, 400));
  Retrieve("ART.ANS");
  TypeAt(400, 1, 'R');
  WriteRescueFile(p);
  const Drawing rescued = ReadDrawingBytes("RESCUE.ANS", host.readFile("RESCUE.ANS")).drawing;
  EXPECT_TRUE(rescued.sameCells(p.drawing));
}

}  // namespace
}  // namespace celbox
