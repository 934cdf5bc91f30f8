#include "files/retrieve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "control/startup.h"
#include "art/ansi.h"
#include "art/formats.h"
#include "files/file_menu.h"
#include "program/program.h"
#include "screen/bottom_bar.h"
#include "support/page_text.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::At;
using testing::Line;
using testing::TextAt;

class RetrieveTest : public ::testing::Test {
 protected:
  RetrieveTest() { SetUpDrawing(p); }

  // Retrieve as the File menu's R runs it, with the name typed at the prompt.
  void Retrieve(const std::string& typed) {
    host.after(0.1).text(typed).enter();
    p.toolRunning = true;
    RetrieveDrawing(p);
  }

  testing::ScriptedHost host;
  Program p{host.ports()};
};

TEST_F(RetrieveTest, EndOfFileAndLineRules) {
  std::string longLine(100, 'L');
  longLine.replace(79, 1, "E");
  std::string thirty;
  std::vector<std::string> first21;
  for (int i = 1; i <= 30; ++i) {
    thirty += "line" + std::to_string(i) + "\r\n";
    if (i <= 21) first21.push_back("line" + std::to_string(i));
  }
  struct Case {
    std::string what;
    std::string bytes;
    std::vector<std::string> rows;  // rows 1.. as they show; all later rows are blank
    std::string name = "FIXTURE.TXT";
  };
  // Codes 10 and 13 act when painted (the cursor moves away), so their cells show blank.
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"three lines", "A\r\nB\r\nC\r\n", {"A", "B", "C"}},
      {"thirty lines", thirty, first21},
      {"long line", longLine + "\r\nnext", {longLine.substr(0, 80), "next"}},
      {"LF line ends: a Linux text file", "A\nB\r\nC\n", {"A", "B", "C"}},
      {"Linux text file in UTF-8",
       "caf\xc3\xa9 \xe2\x96\x91\n\xe2\x82\xac!\n",
       {"caf\x82 \xb0", "?!"}},
      {"Linux text file, not UTF-8", "caf\x82\n\xc3\n", {"caf\x82", "\xc3"}},
      {"UTF-8 with CR LF line ends too", "caf\xc3\xa9\r\n\xe2\x95\x9a\r\n", {"caf\x82", "\xc8"}},
      {"in a drawing file (.CBX) the bytes stay code page 437", "caf\xc3\xa9\r\n\xc3\xb3\r\n",
       {"caf\xc3\xa9", "\xc3\xb3"}, "FIXTURE.CBX"},
      {"code page 437 with CR LF that breaks UTF-8 stays bytes",
       "\xc9\xcd\xbb\r\n\xc8\xbc\r\n",
       {"\xc9\xcd\xbb", "\xc8\xbc"}},
      {"a file broken as UTF-8 only after its first line end", "A\nB\xff\n", {"A", "B\xff"}},
      {"CR alone ends a line", "A\rB\rC", {"A", "B", "C"}},
      {"LF after the first line end is a character", "A\r\nB\nC", {"A", "B C"}},
      {"CR after a lone LF is a character", "A\r\nB\n\rC\r\nD", {"A", "B  C", "D"}},
      {"CR CR is an empty line", "A\r\rB", {"A", "", "B"}},
      {"CR then other byte", "A\r\r\nB", {"A", "", "B"}},
      {"Ctrl-Z inside the text is a character",
       "AB\x1a\x1a"
       "CD\r\nEF",
       {"AB\x1a\x1a"
        "CD",
        "EF"}},
      {"Ctrl-Z at a line start", "AB\r\n\x1a\r\nEF", {"AB", "\x1a", "EF"}},
      {"Ctrl-Zs at the end mark it", "AB\r\nC\x1a\x1a\x1a", {"AB", "C"}},
      {"in a Linux text file too", "AB\nC\n\x1a", {"AB", "C"}},
      {"NUL dropped", std::string("A\0B\0\r\0\nC", 8), {"AB", "C"}},
      {"last line without CR", "A\r\nlast", {"A", "last"}},
  };
  for (const Case& c : cases) {
    host.writeFile(c.name, c.bytes);
    Retrieve(c.name);
    for (int row = 1; row <= 21; ++row) {
      std::string expected = row <= static_cast<int>(c.rows.size()) ? c.rows[row - 1] : "";
      EXPECT_EQ(Line(p, row), expected) << c.what << ", row " << row;
    }
  }
}

// A line as wide as the widest drawing loads whole; a wider one is refused, and blanks past the
// last character do not count.
TEST_F(RetrieveTest, AWideLineLoadsWholeOrNotAtAll) {
  std::string wide(3000, 'h');
  wide.replace(0, 3, "top");
  host.writeFile("WIDE.TXT", wide + std::string(100'000, ' ') + "\r\nsecond");
  Retrieve("WIDE.TXT");
  EXPECT_EQ(p.drawing.columns(), 3000);
  EXPECT_EQ(TextAt(p, 1), "top" + std::string(77, 'h'));
  EXPECT_TRUE(p.drawing.at(1, 3000) == (Cell{'h', 0x0F}));
  EXPECT_EQ(Line(p, 2), "second");

  host.writeFile("HUGE.TXT", wide + "h\r\n");
  try {
    Retrieve("HUGE.TXT");
    ADD_FAILURE() << "a line of 3001 characters is read";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), failures::kDrawingTooLarge);
  }
  EXPECT_EQ(p.drawing.columns(), 3000) << "the drawing before it stays";
  EXPECT_EQ(Line(p, 2), "second");
}

TEST_F(RetrieveTest, SaveThenRetrieveGivesTheSameCells) {
  std::vector<std::string> rows(21);
  int code = 0;
  for (auto& row : rows) {
    for (int column = 0; column < 80; ++column, ++code) {
      int c = code % 256;
      // Leave out the codes that act instead of showing.
      bool acts = c == 0 || (c >= 7 && c <= 13) || (c >= 28 && c <= 31);
      row += static_cast<char>(acts ? '.' : c);
    }
  }
  p.console.SetColors(15, 0);
  for (int row = 1; row <= 21; ++row) {
    p.console.SetCursor(row, 1);
    p.console.WriteText(rows[row - 1]);
  }
  host.after(0.1).text("S").after(0.1).text("ROUND").enter();
  FileMenu(p);
  p.console.ClearScreen();
  Retrieve("ROUND");
  for (int row = 1; row <= 21; ++row) EXPECT_EQ(TextAt(p, row), rows[row - 1]) << "row " << row;
}

TEST_F(RetrieveTest, AnsiFilesLoadInTheirColours) {
  const std::string sauce = "SAUCE00" + std::string(75, ' ') + "20240101" + std::string(4, '\0') +
                            std::string("\x01\x01\x50\x00\x02\x00", 6) + std::string(28, '\0');
  struct Case {
    std::string what;
    std::string name;
    std::string bytes;
    int attrA, attrB;
  };
  // The name, an SGR sequence or a SAUCE record makes a file ANSI, where LF alone ends a line.
  const Case cases[] = {
      {"by its name", "PIC.ANS", "ab\nc\x07", 0x07, 0x07},
      {"by its SGR sequences", "PIC.TXT", "\x1b[1;31ma\x1b[5;44mb\nc\x07", 0x0C, 0x9C},
      {"by its SAUCE record", "PIC.CBX", "ab\nc\x07\x1a" + sauce, 0x07, 0x07},
  };
  for (const Case& c : cases) {
    host.writeFile(c.name, c.bytes);
    p.console.SetColors(15, 0);
    p.console.SetCursor(5, 5);
    p.console.WriteText("old");
    Retrieve(c.name);
    EXPECT_EQ(Line(p, 1), "ab") << c.what;
    // The code of the bell is the bullet of code page 437 in a picture, and rings nothing.
    EXPECT_EQ(Line(p, 2), "c\x07") << c.what;
    EXPECT_EQ(Line(p, 5), "") << c.what;
    EXPECT_EQ(At(p, 1, 1).attr, c.attrA) << c.what;
    EXPECT_EQ(At(p, 1, 2).attr, c.attrB) << c.what;
    EXPECT_EQ(host.bells(), 0);
    EXPECT_EQ(p.console.foreground(), 15);  // the colours in force are as they were
    EXPECT_EQ(p.console.background(), 0);
  }
}

// The arrow of code 27 in a plain drawing: only a whole SGR sequence after it (digits and
// semicolons, then "m") makes the file ANSI; any other text after it comes back as it was.
TEST_F(RetrieveTest, APlainDrawingWithTheArrowOf27BeforeText) {
  const std::string e = "\x1b";
  struct Case {
    std::string row;
    bool ansi;
  };
  const Case cases[] = {
      {e + "[1;31x " + e + "[5 m " + e + "[?7m " + e + "Am " + e + "[", false},
      {"a" + e + e + "[m", true},
  };
  for (const Case& c : cases) {
    p.console.SetColors(15, 0);
    p.console.ClearScreen();
    p.console.SetCursor(3, 1);
    p.console.WriteText(c.row);
    host.after(0.1).text("S").after(0.1).text("ARROW").enter();
    FileMenu(p);
    p.console.ClearScreen();
    Retrieve("ARROW");
    if (c.ansi) {
      EXPECT_EQ(Line(p, 3), "a") << c.row;
    } else {
      EXPECT_EQ(TextAt(p, 3).substr(0, c.row.size()), c.row);
      EXPECT_EQ(At(p, 3, 1).attr, 0x0F);
    }
  }
}

TEST_F(RetrieveTest, AnsiSaveThenRetrieveGivesTheSameCellsAndColours) {
  std::vector<Cell> cells;
  for (int row = 1; row <= 21; ++row) {
    for (int column = 1; column <= 80; ++column) {
      int code = 33 + (row * 80 + column) % 223;
      int colour = (row * 5 + column) % 32;  // every colour number, blinking or not
      int background = (row + column) % 8;
      p.console.SetColors(colour, background);
      p.console.SetCursor(row, column);
      p.console.WriteText(std::string(1, static_cast<char>(code)));
      cells.push_back(At(p, row, column));
    }
  }
  host.after(0.1).text("S").after(0.1).text("ROUND.ANS").enter();
  FileMenu(p);
  p.console.SetColors(15, 0);
  p.console.ClearScreen();
  Retrieve("ROUND.ANS");
  for (int row = 1; row <= 21; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_TRUE(At(p, row, column) == cells[(row - 1) * 80 + column - 1])
          << "row " << row << " column " << column;
    }
  }
}

// An artist's file keeps its credits and colour mode through a load and a save; F10 and the
// retrieve of another file start a drawing of their own.
TEST_F(RetrieveTest, ArtKeepsItsRecordAndColourModeUntilADrawingOfItsOwn) {
  SauceRecord credits;
  credits.title = "Harbour";
  credits.author = "Ann";
  credits.group = "Blocktronics";
  credits.date = "19960704";
  credits.tInfo1 = 132;  // the drawing takes the record's size, and the save writes it
  credits.tInfo2 = 40;
  credits.flags = kSauceIceColours | 0x04;  // and the 9-pixel letter spacing
  credits.tInfoS = "IBM VGA";
  credits.comments = {"made for the party", "greets to all"};
  std::string picture = "\x1b[0;5;31;44mA\x1b[0;1;37mB";
  host.writeFile("HARBOUR.ANS", picture + "\x1a" + EncodeSauce(credits));

  Retrieve("HARBOUR.ANS");
  EXPECT_TRUE(At(p, 1, 1) == (Cell{'A', 0x94}));
  ASSERT_TRUE(p.drawing.properties.sauce);
  EXPECT_EQ(*p.drawing.properties.sauce, credits);
  EXPECT_TRUE(p.drawing.properties.ice);
  p.console.present();
  EXPECT_TRUE(host.lastFrame().ice) << "the screen shows bit 7 as a bright background";

  host.after(0.1).text("S").after(0.1).text("COPY.ANS").enter();
  FileMenu(p);
  std::string saved = host.readFile("COPY.ANS");
  std::optional<SauceRecord> back = ParseSauce(saved);
  ASSERT_TRUE(back);
  SauceRecord expected = credits;
  expected.date = "20260314";  // the day of the save
  expected.flags = kSauceIceColours | 0x02;  // the 8-pixel cells the window and pictures draw
  expected.fileSize = back->fileSize;
  EXPECT_EQ(*back, expected);
  Drawing reread = ReadDrawingBytes("COPY.ANS", saved).drawing;
  EXPECT_TRUE(reread.properties.ice);
  EXPECT_TRUE(reread.at(1, 1) == (Cell{'A', 0x94}));
  EXPECT_TRUE(reread.at(1, 2) == (Cell{'B', 0x0F}));

  ClearDrawing(p);  // F10
  EXPECT_FALSE(p.drawing.properties.sauce);
  EXPECT_FALSE(p.drawing.properties.ice);
  p.console.present();
  EXPECT_FALSE(host.lastFrame().ice);

  Retrieve("HARBOUR.ANS");
  host.writeFile("PLAIN.CBX", "plain\r\n");
  Retrieve("PLAIN.CBX");
  EXPECT_EQ(p.drawing.properties, DrawingProperties{});

  // A drawing without a record saves a record of its own, in blink mode.
  host.after(0.1).text("S").after(0.1).text("OWN.ANS").enter();
  FileMenu(p);
  back = ParseSauce(host.readFile("OWN.ANS"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->title, "");
  EXPECT_EQ(back->flags & kSauceIceColours, 0);
  EXPECT_TRUE(back->comments.empty());
}

// Undo gives a retrieved file's record and colour mode back with its cells, and takes them away
// with them; redo too.
TEST_F(RetrieveTest, UndoAndRedoCarryTheRecordAndTheColourMode) {
  SauceRecord credits;
  credits.title = "Harbour";
  credits.flags = kSauceIceColours;
  host.writeFile("HARBOUR.ANS", "\x1b[0;5;31;44mA\x1a" + EncodeSauce(credits));
  Retrieve("HARBOUR.ANS");
  const DrawingProperties retrieved = p.drawing.properties;
  ASSERT_TRUE(retrieved.ice && retrieved.sauce);
  {
    UndoStep step(p.history);  // F10, as its hot key runs it
    ClearDrawing(p);
  }
  EXPECT_EQ(p.drawing.properties, DrawingProperties{});
  struct Turn {
    bool (UndoHistory::*turn)();
    bool ice;
    bool sauce;
    char cell;
  };
  for (const Turn& t :
       {Turn{&UndoHistory::undo, true, true, 'A'}, Turn{&UndoHistory::undo, false, false, ' '},
        Turn{&UndoHistory::redo, true, true, 'A'}, Turn{&UndoHistory::redo, false, false, ' '}}) {
    ASSERT_TRUE((p.history.*t.turn)());
    EXPECT_EQ(p.drawing.properties.ice, t.ice);
    EXPECT_EQ(p.console.iceColours(), t.ice) << "the screen shows the mode";
    EXPECT_EQ(p.drawing.properties.sauce.has_value(), t.sauce);
    EXPECT_EQ(At(p, 1, 1).ch, t.cell);
  }
}

// New drawings in iCE colours, as --ice asks: at start and at F10.
TEST_F(RetrieveTest, NewDrawingsMayHaveIceColours) {
  p.newDrawingsIce = true;
  StartNewDrawingProperties(p);
  EXPECT_TRUE(p.drawing.properties.ice);
  host.writeFile("PLAIN.CBX", "plain\r\n");
  Retrieve("PLAIN.CBX");
  EXPECT_FALSE(p.drawing.properties.ice) << "a file's drawing has the file's mode";
  ClearDrawing(p);
  EXPECT_TRUE(p.drawing.properties.ice);
  host.after(0.1).text("S").after(0.1).text("NEW.ANS").enter();
  FileMenu(p);
  std::optional<SauceRecord> back = ParseSauce(host.readFile("NEW.ANS"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->flags & kSauceIceColours, kSauceIceColours);
}

TEST_F(RetrieveTest, PaintsInBrightWhiteAndLeavesTheFileOnTheChannel) {
  host.writeFile("PIC.CBX", "hello\r\n");
  p.console.SetColors(12, 0);
  p.console.SetCursor(5, 5);
  p.console.WriteText("old");
  Retrieve("PIC");
  EXPECT_EQ(Line(p, 1), "hello");
  EXPECT_EQ(At(p, 1, 1).attr, 0x0F);
  EXPECT_EQ(At(p, 5, 5).ch, ' ');
  EXPECT_EQ(Line(p, 22), "");  // rows 22..25 are blank until the bar is drawn again
  ASSERT_NE(p.channel, nullptr);
  char byte = 0;
  EXPECT_EQ(p.channel->readAt(0, &byte, 1), 1u);  // still open on the file
  EXPECT_EQ(byte, 'h');
}

TEST_F(RetrieveTest, EscAtThePromptReadsNothingButClosesTheChannel) {
  host.writeFile("PIC.CBX", "hello\r\n");
  Retrieve("PIC");
  p.console.SetCursor(1, 1);
  p.console.WriteText("mine");
  host.after(0.1).text("R").after(1).esc();
  FileMenu(p);
  EXPECT_EQ(p.channel, nullptr);
  EXPECT_EQ(Line(p, 1), "mineo");
}

TEST_F(RetrieveTest, FailureLeavesTheScreenUntouched) {
  host.writeFile("PIC.CBX", "hello\r\n");
  p.console.SetCursor(1, 1);
  p.console.WriteText("mine");
  for (std::string name : {"MISSING", "NODIR\\PIC", "A;B", "."}) {
    EXPECT_THROW(Retrieve(name), Failure) << name;
    EXPECT_EQ(Line(p, 1), "mine");
  }
}

TEST_F(RetrieveTest, CommandLineLoad) {
  host.writeFile("PIC.CBX", "from the command line\r\n");
  struct Case {
    std::string commandLine;
    std::string validated;
    std::string row1;
    int failure;  // 53: said as a missing file is
  };
  const Case cases[] = {
      {"PIC", "PIC.CBX", "from the command line", 0},
      {"PIC.CBX", "PIC.CBX", "from the command line", 0},
      {"MY PIC", "", "untouched", 53},
      {"", "", "untouched", 0},
  };
  for (const Case& c : cases) {
    p.console.ClearScreen();
    p.console.SetCursor(1, 1);
    p.console.WriteText("untouched");
    p.commandLineName = c.commandLine;
    p.toolRunning = false;
    int failure = 0;
    try {
      LoadCommandLineFile(p);
    } catch (const Failure& f) {
      failure = f.number();
    }
    EXPECT_EQ(failure, c.failure) << c.commandLine;
    EXPECT_EQ(p.commandLineName, c.validated) << c.commandLine;
    EXPECT_EQ(Line(p, 1), c.row1) << c.commandLine;
    if (failure == 0) {
      EXPECT_FALSE(p.toolRunning);
    }
    EXPECT_EQ(At(p, 22, 1).ch, c.validated.empty() ? ' ' : 128);  // the bar drawn after a load
  }
}

TEST_F(RetrieveTest, MissingStartUpFileKeepsTheProgramGoing) {
  testing::ScriptedHost run;
  Program program(run.ports());
  run.after(2).fkey(10);
  EXPECT_FALSE(testing::RunScript(program, "MISSING").exited);
  EXPECT_EQ(program.commandLineName, "MISSING.CBX");
  EXPECT_EQ(program.console.visiblePage(), kDrawingPage);
}

// Every code 7 of a plain file is written as text and rings, but a file full of them rings once
// for each frame the user sees, not once per cell.
TEST_F(RetrieveTest, AFileOfBellsRingsAtMostOncePerFrame) {
  host.writeFile("BELLS.TXT", std::string(80, '\x07') + "\r\n" + std::string(80, '\x07'));
  int presentsBefore = host.presents();
  Retrieve("BELLS.TXT");
  EXPECT_GE(host.bells(), 1);
  EXPECT_LE(host.bells(), host.presents() - presentsBefore + 1);
}

}  // namespace
}  // namespace celbox
