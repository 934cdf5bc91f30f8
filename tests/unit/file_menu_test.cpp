#include "files/file_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "control/startup.h"
#include "files/name_prompt.h"
#include "program/program.h"
#include "screen/bottom_bar.h"
#include "support/page_text.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::At;
using testing::TextAt;

// A program as the drawing loop leaves it, for calling the menu and the prompt directly.
class FileMenuTest : public ::testing::Test {
 protected:
  FileMenuTest() {
    SetUpDrawing(p);
    ClearDrawing(p);  // F10: the start-up banner goes, the files are written from a blank drawing
  }

  // Runs the prompt as SaveDrawing does; false when the script ran out first.
  bool Prompt() {
    p.toolRunning = true;
    try {
      PromptFileName(p, name);
    } catch (const testing::ScriptEnded&) {
      return false;
    }
    return true;
  }

  testing::ScriptedHost host;
  Program p{host.ports()};
  std::string name;
};

TEST_F(FileMenuTest, OtherKeysAndEscCloseTheMenuWithoutAction) {
  for (auto script :
       {+[](testing::ScriptedHost& h) { h.text("x"); },
        +[](testing::ScriptedHost& h) { h.fkey(4); }, +[](testing::ScriptedHost& h) { h.esc(); }}) {
    DrawBottomBar(p);
    const Cell barBefore = At(p, 24, 50);
    script(host.after(0.1));
    FileMenu(p);
    EXPECT_FALSE(p.toolRunning);
    EXPECT_EQ(TextAt(p, 24, 23, 47), "Save, Retrieve or Print? ");
    EXPECT_EQ(At(p, 24, 50), barBefore);  // the bar is not redrawn over the question
    EXPECT_EQ(p.console.activePage(), kDrawingPage);
    EXPECT_FALSE(host.fileExists("MYFILE.CBX"));
  }
}

TEST_F(FileMenuTest, LowerCaseChoiceRunsTheOperation) {
  host.after(0.1).text("s").after(0.1).text("pic").enter();
  FileMenu(p);
  EXPECT_EQ(host.readFile("pic.CBX").size(), 42u);
  EXPECT_FALSE(p.toolRunning);
  EXPECT_FALSE(p.printRequested);
}

TEST_F(FileMenuTest, PromptDrawsTheBoxAroundTheDefault) {
  ASSERT_FALSE(Prompt());  // waits for a key
  EXPECT_EQ(TextAt(p, 23, 29, 38), "MYFILE.CBX");
  EXPECT_EQ(At(p, 22, 18).ch, 201);
  EXPECT_EQ(At(p, 22, 61).ch, 187);
  EXPECT_EQ(At(p, 24, 18).ch, 200);
  EXPECT_EQ(At(p, 24, 61).ch, 188);
  for (int column = 19; column <= 60; ++column) {
    EXPECT_EQ(At(p, 22, column).ch, 205);
    EXPECT_EQ(At(p, 22, column).attr, 0x1E);  // yellow on blue
  }
  EXPECT_EQ(At(p, 23, 18).ch, 186);
  EXPECT_EQ(TextAt(p, 23, 19, 28), "filename: ");
  EXPECT_EQ(At(p, 23, 28).attr, 0x1E);
  EXPECT_EQ(At(p, 23, 61).ch, 186);
  EXPECT_EQ(p.console.CursorRow(), 23);
  EXPECT_EQ(p.console.CursorColumn(), 29);
}

TEST_F(FileMenuTest, EnterOnAnEmptyFieldTakesTheDefault) {
  struct Case {
    std::string typedBefore;
    std::string commandLine;
    std::string chosen;
  };
  const Case cases[] = {
      {"", "", "MYFILE.CBX"},
      {"", "START.CBX", "START.CBX"},
      {"LAST.CBX", "START.CBX", "LAST.CBX"},
  };
  for (const Case& c : cases) {
    p.typedName = c.typedBefore;
    p.commandLineName = c.commandLine;
    host.after(0.1).enter();
    ASSERT_TRUE(Prompt());
    EXPECT_EQ(name, c.chosen);
    EXPECT_EQ(p.typedName, c.chosen);
    EXPECT_TRUE(p.toolRunning);
  }
}

TEST_F(FileMenuTest, TypedNameIsCheckedCompletedAndShown) {
  host.after(0.1).text("PIC").enter();
  ASSERT_TRUE(Prompt());
  EXPECT_EQ(name, "PIC.CBX");
  EXPECT_EQ(TextAt(p, 23, 29, 36), "PIC.CBX ");
  EXPECT_EQ(At(p, 23, 29).attr, 0x0F);

  host.after(0.1).text("$lpt1").enter();
  ASSERT_TRUE(Prompt());
  EXPECT_EQ(name, "lpt1");
  EXPECT_EQ(p.typedName, "$lpt1");
  host.after(0.1).enter();
  ASSERT_TRUE(Prompt());
  EXPECT_EQ(name, "lpt1");  // the default offered was "$lpt1"
}

TEST_F(FileMenuTest, RejectedNameStartsOverWithTheDefault) {
  p.typedName = "OLD.CBX";
  host.after(0.1).text("MY PIC").enter().after(1).text("ABCDEFGHIJKLM").enter();
  ASSERT_FALSE(Prompt());
  EXPECT_EQ(TextAt(p, 23, 29, 36), "OLD.CBX ");
  EXPECT_EQ(At(p, 23, 29).attr, 0x0F);  // shown again in 15 on 0
  EXPECT_EQ(p.typedName, "");
  host.after(0.1).text("B").enter();
  ASSERT_TRUE(Prompt());
  EXPECT_EQ(name, "B.CBX");
}

TEST_F(FileMenuTest, AFullFieldRefusesMoreWithTheBellUntilEnter) {
  const std::string full = "C:\\A123456789\\B1234567\\pictures1";
  ASSERT_EQ(full.size(), 32u);
  host.after(0.1).text(full + "\\CATS.CBX").fkey(4).enter();
  ASSERT_TRUE(Prompt());
  EXPECT_EQ(name, full);
  EXPECT_EQ(host.bells(), 10);
  EXPECT_EQ(p.console.pendingKeys(), 0u);  // nothing spills into the next question

  // Backspace makes room again; an extended key is two characters: NUL and its scan code.
  const std::string directory = "C:\\" + std::string(24, 'D') + "\\";
  host.after(0.1).text(directory + "ABC").fkey(4).text("\bB").fkey(4).text("C").enter();
  ASSERT_TRUE(Prompt());
  EXPECT_EQ(name, directory + "ABBC.CBX");
  EXPECT_EQ(host.bells(), 12);
}

TEST_F(FileMenuTest, ASlashSeparatesDirectories) {
  for (const auto& [typed, chosen] :
       {std::pair<std::string, std::string>{"C:/pics/x/pic", "C:\\pics\\x\\pic.CBX"},
        {"pics/x/pic", "pics\\x\\pic.CBX"}}) {
    host.after(0.1).text(typed).enter();
    ASSERT_TRUE(Prompt());
    EXPECT_EQ(name, chosen);
  }
}

TEST_F(FileMenuTest, BackspaceRemovesTheLastCharacterAndMovesTheInputCursor) {
  host.after(0.1).text("\b");  // on the empty field: nothing happens
  ASSERT_FALSE(Prompt());
  EXPECT_EQ(TextAt(p, 23, 29, 38), "MYFILE.CBX");
  EXPECT_EQ(p.typedName, "");

  host.after(0.1).text("AB\b");
  ASSERT_FALSE(Prompt());
  EXPECT_EQ(TextAt(p, 23, 29, 31), "A_ ");
  EXPECT_EQ(At(p, 23, 30).attr, 0x87);  // light grey, blinking
  EXPECT_EQ(p.typedName, "A");
  EXPECT_EQ(p.console.CursorColumn(), 31);  // the typing column stays after Backspace
}

TEST_F(FileMenuTest, FirstKeyBlanksOnlyTwelveColumnsOfTheDefault) {
  p.commandLineName = "C:\\LONGDIRECTORY\\PIC.CBX";
  host.after(0.1).text("X");
  ASSERT_FALSE(Prompt());
  EXPECT_EQ(TextAt(p, 23, 29, 40), "X_          ");
  EXPECT_EQ(TextAt(p, 23, 41, 52), p.commandLineName.substr(12));
}

TEST_F(FileMenuTest, ADefaultTooLongForTheFieldRowIsCutToTheField) {
  p.console.SetCursor(1, 1);
  p.console.WriteText("top row");
  for (std::size_t length : {52u, 53u, 57u}) {
    p.commandLineName = "C:\\" + std::string(length - 11, 'D') + "\\PIC.CBX";
    ASSERT_EQ(p.commandLineName.size(), length);
    ASSERT_FALSE(Prompt());
    EXPECT_EQ(TextAt(p, 23, 29, 60), p.commandLineName.substr(0, 32)) << length;
    if (length == 52) {
      EXPECT_EQ(TextAt(p, 23, 62, 80), p.commandLineName.substr(33));
    }
    EXPECT_EQ(TextAt(p, 1, 1, 7), "top row") << length;  // the drawing page did not scroll
  }
}

TEST_F(FileMenuTest, EscWhileTypingKeepsTheTypedTextForNextTime) {
  host.after(0.1).text("HALF").after(1).esc();
  ASSERT_TRUE(Prompt());
  EXPECT_FALSE(p.toolRunning);
  EXPECT_EQ(name, "MYFILE.CBX");
  EXPECT_EQ(p.typedName, "HALF");
  host.after(0.1).enter();
  ASSERT_TRUE(Prompt());
  EXPECT_EQ(name, "HALF.CBX");
}

}  // namespace
}  // namespace celbox
