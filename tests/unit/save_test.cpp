#include "files/save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "program/program.h"
#include "control/startup.h"
#include "files/file_menu.h"
#include "screen/bottom_bar.h"
#include "support/file_size_limit.h"
#include "support/page_text.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::At;

const std::string kBlankDrawing = [] {
  std::string bytes;
  for (int i = 0; i < 21; ++i) bytes += "\r\n";
  return bytes;
}();

class SaveTest : public ::testing::Test {
 protected:
  SaveTest() {
    SetUpDrawing(p);
    ClearDrawing(p);  // F10: the start-up banner goes, the files are written from a blank drawing
  }

  void Put(int row, int column, const std::string& text, int color = 12, int background = 0) {
    p.console.SetColors(color, background);
    p.console.SetCursor(row, column);
    p.console.WriteText(text);
  }
  // Runs the File menu's choice as F5 would, with the keys typed at the prompt.
  void Choose(const std::string& choice, const std::string& typed = "") {
    host.after(0.1).text(choice);
    if (!typed.empty()) host.after(0.1).text(typed).enter();
    FileMenu(p);
  }

  testing::ScriptedHost host;
  Program p{host.ports()};
};

TEST_F(SaveTest, DrawingFileFormatByteForByte) {
  Choose("S", "BLANK");
  EXPECT_EQ(host.readFile("BLANK.CBX"), kBlankDrawing);
  EXPECT_EQ(kBlankDrawing.size(), 42u);

  Put(1, 5, "AB");
  Put(3, 1, " x  y ");
  Put(21, 80, "Z");
  Put(10, 1, "\x01\x02\x1a\x1b\xdb");  // low codes are kept in a file, 26 included
  Choose("S", "SOME");
  std::vector<std::string> lines(21);
  lines[0] = "    AB";
  lines[2] = " x  y";
  lines[9] = "\x01\x02\x1a\x1b\xdb";
  lines[20] = std::string(79, ' ') + "Z";
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  EXPECT_EQ(host.readFile("SOME.CBX"), expected);

  for (int row = 1; row <= 21; ++row) Put(row, 1, std::string(80, '\xb1'));
  Choose("S", "FULL");
  std::string full = host.readFile("FULL.CBX");
  EXPECT_EQ(full.size(), 1722u);
  EXPECT_EQ(full.substr(0, 82), std::string(80, '\xb1') + "\r\n");
}

TEST_F(SaveTest, SaveReplacesAndRepaintsInBrightWhite) {
  host.writeFile("PIC.CBX", std::string(3000, 'o'));
  Put(5, 10, "\x03hello", 12);
  Choose("S", "PIC");
  EXPECT_EQ(host.readFile("PIC.CBX").size(), 42u + 15);
  EXPECT_EQ(At(p, 5, 10).ch, 3);
  EXPECT_EQ(At(p, 5, 11).ch, 'h');
  for (int row = 1; row <= 21; ++row) {
    for (int column = 1; column <= 80; ++column) ASSERT_EQ(At(p, row, column).attr, 0x0F);
  }
  EXPECT_EQ(At(p, 22, 1).ch, 128);  // the menu drew the bar again
  EXPECT_EQ(p.channel, nullptr);    // closed, complete on disk
}

TEST_F(SaveTest, AnAnsiNameSavesTheColoursAndKeepsThemOnScreen) {
  host.setToday({2027, 11, 5});
  Put(1, 1, "hi", 12);
  Put(2, 80, "\xdb", 30, 1);  // blinking yellow on blue; the blanks are F10's bright white
  for (const char* name : {"ART.ANS", "art2.ans"}) {
    Choose("S", name);
    std::string file = host.readFile(name);
    std::string rows =
        "\x1b[0;1;31;40mhi\r\n\x1b[0;1;37;40m" + std::string(79, ' ') + "\x1b[0;1;5;33;44m\xdb";
    ASSERT_EQ(file.substr(0, rows.size()), rows) << name;
    EXPECT_EQ(file.substr(file.size() - 128, 7), "SAUCE00") << name;
    EXPECT_EQ(file.substr(file.size() - 128 + 82, 8), "20271105") << name;
    EXPECT_EQ(At(p, 1, 1).attr, 12) << name;  // no repaint in white
    EXPECT_EQ(At(p, 2, 80).attr, 0x9E) << name;
    EXPECT_EQ(At(p, 22, 1).ch, 128) << name;  // the menu drew the bar again
    EXPECT_EQ(p.channel, nullptr);
  }
  Choose("S", "LPT1.ANS");  // the printer takes plain text, as from any name
  EXPECT_EQ(host.readFile("printer.out").substr(0, 4), "hi\r\n");
}

TEST_F(SaveTest, EscAtThePromptWritesNothingAndKeepsTheColours) {
  Put(2, 2, "kept", 12);
  host.after(0.1).text("S").after(1).esc();
  FileMenu(p);
  EXPECT_FALSE(host.fileExists("MYFILE.CBX"));
  EXPECT_EQ(At(p, 2, 2).ch, 'k');
  EXPECT_EQ(At(p, 2, 2).attr, 12);
  EXPECT_FALSE(p.toolRunning);
}

TEST_F(SaveTest, PrinterStreamByteForByte) {
  Put(1, 1, "A\x01 B\x02\x1a");  // codes below 33 print as blanks; the row ends at B
  Put(2, 3, "\xc9\xcd\xbb");
  p.console.SetColors(12, 0);
  Choose("P");
  std::string expected = "\x1bt1A  B\r\n  \xc9\xcd\xbb\r\n";
  for (int i = 3; i <= 21; ++i) expected += "\r\n";
  expected += "\f\r\n";
  EXPECT_EQ(host.readFile("printer.out"), expected);
  EXPECT_FALSE(p.printRequested);
  EXPECT_EQ(At(p, 1, 1).attr, 12);  // printing repaints in the colours of the menu
}

TEST_F(SaveTest, PrintThroughACommand) {
  host.setPrinter("|cat > '" + host.directory() + "/spooled'");
  Put(1, 1, "\xdb\x05Z");
  Choose("P");
  std::string expected = "\x1bt1\xdb Z\r\n";
  for (int i = 2; i <= 21; ++i) expected += "\r\n";
  EXPECT_EQ(host.readFile("spooled"), expected + "\f\r\n");

  host.setPrinter("|cat >/dev/null; exit 1");
  int number = 0;
  try {
    Choose("P");
  } catch (const Failure& f) {
    number = f.number();
  }
  EXPECT_EQ(number, 25);
  EXPECT_FALSE(p.printRequested);  // the next save saves
}

TEST_F(SaveTest, SavingUnderLpt1SendsPlainTextWithoutCode26) {
  Put(1, 1,
      "A\x1a"
      "B");
  Choose("S", "$lpt1");
  std::string expected = "AB\r\n";
  for (int i = 2; i <= 21; ++i) expected += "\r\n";
  EXPECT_EQ(host.readFile("printer.out"), expected);
}

TEST_F(SaveTest, FailuresLeaveTheOldFileAndTheDrawing) {
  host.writeFile("OLD.CBX", "old");
  for (int row = 1; row <= 21; ++row) Put(row, 1, "row");
  testing::FileSizeLimit full(100);  // the drawing takes 105 bytes
  struct Case {
    std::string typed;
    int failure;
  };
  const Case cases[] = {{"OLD", 61}, {"NODIR\\PIC", 76}, {"A+B", 64}, {".", 75}, {"Q:PIC", 68}};
  for (const Case& c : cases) {
    int number = 0;
    try {
      Choose("S", c.typed);
    } catch (const Failure& f) {
      number = f.number();
    }
    EXPECT_EQ(number, c.failure) << c.typed;
    EXPECT_EQ(host.readFile("OLD.CBX"), "old");
    EXPECT_EQ(At(p, 21, 1).ch, 'r');
    EXPECT_EQ(At(p, 21, 1).attr, 12);  // no repaint after a failure
  }
}

// The whole program: the recovery takes the failure, and the drawing and the old file stay.
TEST(SaveRecoveryTest, FailedSavesKeepTheDrawingAndTheFile) {
  struct Case {
    std::string typed;
    std::size_t fileSizeLimit;
    bool saved;
  };
  const Case cases[] = {
      {"NEW", 100000, true},  // the script does reach the save
      {"PIC", 10, false},
      {"NODIR\\PIC", 100000, false},
      {"A=B", 100000, false},
  };
  for (const Case& c : cases) {
    testing::ScriptedHost host;
    Program p(host.ports());
    host.writeFile("PIC.CBX", "kept\r\n");
    host.after(1).fkey(5).after(0.2).text("s").after(1).text(c.typed).enter().after(3).move(40, 10);
    {
      testing::FileSizeLimit limit(c.fileSizeLimit);
      EXPECT_FALSE(testing::RunScript(p, "PIC").exited) << c.typed;
    }
    EXPECT_EQ(host.readFile("PIC.CBX"), "kept\r\n");
    EXPECT_EQ(host.fileExists("NEW.CBX"), c.saved) << c.typed;
    EXPECT_EQ(p.console.cellAt(kDrawingPage, 1, 1).ch, 'k') << c.typed;
    EXPECT_EQ(p.console.cellAt(kDrawingPage, 1, 4).ch, 't') << c.typed;
    EXPECT_EQ(p.console.visiblePage(), kDrawingPage);
  }
}

}  // namespace
}  // namespace celbox
