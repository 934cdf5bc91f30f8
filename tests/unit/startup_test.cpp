#include "control/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "program/program.h"
#include "support/page_text.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::At;
using testing::TextAt;

// The pointer goes to the cell first, as a real mouse moves before it clicks.
void ClickAt(testing::ScriptedHost& host, int column, int row, int button = 0) {
  host.after(0.1).move(column, row).after(0.1).click(column, row, button);
}

class StartUpRun : public ::testing::Test {
 protected:
  // Runs the program until the script is used up; a last report, at the pointer's cell, gives the
  // loop a pass that sees the input before it.
  void Run(int column, int row) {
    host.after(0.1).move(column, row);
    ASSERT_FALSE(testing::RunScript(p).exited);
  }
  std::string StatusLine() { return TextAt(p, 24, 23, 48); }

  testing::ScriptedHost host;
  Program p{host.ports()};
};

TEST_F(StartUpRun, ShowsTheDrawingPageReadyToDraw) {
  ASSERT_FALSE(testing::RunScript(p).exited);
  EXPECT_EQ(p.console.activePage(), kDrawingPage);
  EXPECT_EQ(p.console.visiblePage(), kDrawingPage);
  EXPECT_EQ(At(p, 22, 1).ch, 128);
  EXPECT_NE(TextAt(p, 13, 1, 80).find("CelBox"), std::string::npos);
  EXPECT_EQ(p.currentColor, 15);
  EXPECT_EQ(p.console.foreground(), 15);
  EXPECT_EQ(p.currentChar, "");
  EXPECT_FALSE(p.toolRunning);
  EXPECT_FALSE(p.console.cursorShown());
  EXPECT_TRUE(p.mouse.pointerShown());
}

TEST_F(StartUpRun, StatusLineBeforeAnyPick) {
  Run(5, 12);
  EXPECT_EQ(StatusLine(), "ascii 32 =    \"\"   5  12  ");  // 25 characters and the blank after
}

TEST_F(StartUpRun, StatusLineShowsTheCellAndTheCurrentChar) {
  host.after(0.1).fkey(2);
  ClickAt(host, 2, 23);
  ClickAt(host, 5, 12);
  Run(5, 12);
  EXPECT_EQ(p.currentChar, "A");
  EXPECT_EQ(StatusLine(), "ascii 65 = A  \"A\"   5  12 ");
}

TEST_F(StartUpRun, PointerIsKeptOnRowsOneToTwentyThree) {
  Run(10, 25);
  EXPECT_EQ(p.pointerRow, 23);
  EXPECT_EQ(p.pointerColumn, 10);
}

TEST_F(StartUpRun, ALeftClickBeforeAnyPickWritesNothing) {
  ClickAt(host, 10, 5);
  Run(10, 5);
  EXPECT_EQ(At(p, 5, 10), (Cell{32, 7}));
  EXPECT_EQ(p.currentChar, "");
}

TEST_F(StartUpRun, PalettePicksEndAtColumn63OfRow22AndColumn64OfRow23) {
  const struct {
    int column, row;
    const char* picked;  // currentChar after a pick of code 190 and then a click here
    Cell written;
  } cases[] = {{63, 22, "\xBE", {190, 15}},
               {64, 22, "\xBE", {190, 15}},  // the label's first blank: not picked, painted over
               {64, 23, "\xFE", {254, 15}},
               {1, 23, "\xBF", {191, 15}}};
  for (const auto& c : cases) {
    testing::ScriptedHost host;
    Program p(host.ports());
    ClickAt(host, 63, 22);
    ClickAt(host, c.column, c.row);
    host.after(0.1).move(c.column, c.row);
    ASSERT_FALSE(testing::RunScript(p).exited);
    EXPECT_EQ(p.currentChar, c.picked) << c.column << "," << c.row;
    EXPECT_EQ(p.console.cellAt(kDrawingPage, c.row, c.column), c.written)
        << c.column << "," << c.row;
  }
}

TEST_F(StartUpRun, APickedControlCodeBlankGivesABlank) {
  host.after(0.1).fkey(2);
  ClickAt(host, 7, 22);
  Run(7, 22);
  EXPECT_EQ(p.currentChar, " ");
}

TEST_F(StartUpRun, PointerOverTheLabelsIsPushedBackToRow21) {
  host.after(0.1).move(70, 22).after(0.1).press(70, 22).after(0.1).release(70, 22);
  ASSERT_FALSE(testing::RunScript(p).exited);
  EXPECT_EQ(p.mouse.y(), 160);
  EXPECT_EQ(p.mouse.x(), 69 * 8);
  EXPECT_EQ(p.pointerRow, 21);
  EXPECT_EQ(At(p, 22, 70), (Cell{'h', 9}));  // "Choose": the label is untouched
}

TEST_F(StartUpRun, RightButtonErasesOnlyTheDrawing) {
  ClickAt(host, 10, 22);
  ClickAt(host, 5, 10);
  ClickAt(host, 5, 11);
  ClickAt(host, 5, 10, 2);
  ClickAt(host, 20, 22, 2);
  Run(20, 22);
  EXPECT_EQ(At(p, 10, 5), (Cell{32, 15}));
  EXPECT_EQ(At(p, 11, 5), (Cell{137, 15}));
  EXPECT_EQ(At(p, 22, 20), (Cell{147, 14}));
}

TEST_F(StartUpRun, BothButtonsPaintAndEraseInOnePass) {
  ClickAt(host, 10, 22);
  host.after(0.1).move(8, 8).after(0.1).press(8, 8, 0).press(8, 8, 2);
  host.after(0.1).release(8, 8, 0).release(8, 8, 2);
  Run(8, 8);
  EXPECT_EQ(At(p, 8, 8), (Cell{32, 15}));
}

TEST_F(StartUpRun, PaintingOnRow23ScrollsNothing) {
  ClickAt(host, 10, 22);
  ClickAt(host, 10, 23);
  Run(10, 23);
  EXPECT_EQ(At(p, 23, 10).ch, 200);
  EXPECT_NE(TextAt(p, 13, 1, 80).find("CelBox"), std::string::npos);
  EXPECT_EQ(At(p, 22, 10).ch, 137);
}

TEST(StartUpCommandLine, TheNamedFileIsLoaded) {
  for (const char* line : {"  pic", "caf\xC3\xA9"}) {  // the second in UTF-8, as the shell gives it
    testing::ScriptedHost host;
    host.writeFile("PIC.CBX", "hello\r\n");
    host.writeFile("caf\xC3\xA9.cbx", "hello\r\n");
    Program p(host.ports());
    host.after(0.1).move(5, 5);
    ASSERT_FALSE(testing::RunScript(p, line).exited);
    EXPECT_EQ(TextAt(p, 1, 1, 6), "hello ") << line;
    EXPECT_EQ(TextAt(p, 22, 1, 1), "\x80");
    EXPECT_FALSE(p.toolRunning);
  }
}

// A name that names no file, and one the DOS rules refuse: the notice of a missing file for a
// second, then drawing starts on the banner with the file menu's key on.
TEST(StartUpCommandLine, ANameThatLoadsNothingFlashesTheNoticeAndDrawingStarts) {
  const struct {
    const char* line;
    const char* name;
  } cases[] = {{"missing", "MISSING.CBX"}, {"much.too.long", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    testing::ScriptedHost host;
    Program p(host.ports());
    host.after(0.5).move(5, 5);
    ASSERT_FALSE(testing::RunScript(p, c.line).exited);
    EXPECT_EQ(p.commandLineName, c.name);
    EXPECT_FALSE(p.toolRunning);
    EXPECT_EQ(p.hotKeys.state(binding::kF5), HotKeyTable::State::On);
    EXPECT_GE(host.now(), 1);                                // the one-second notice
    EXPECT_EQ(TextAt(p, 15, 35, 51), std::string(17, ' '));  // and gone again
    EXPECT_NE(TextAt(p, 13).find("CelBox"), std::string::npos);
    EXPECT_EQ(TextAt(p, 24, 23, 27), "ascii");
  }
}

TEST(StartUpCommandLine, LeadingBlanksGoLettersAreUpperCased) {
  const struct {
    const char* line;
    const char* name;
  } cases[] = {{"  pic.cbx  ", "PIC.CBX  "},
               {"   ", ""},
               {"", ""},
               {"MiXed \xE9z", "MIXED \xE9Z"},
               {"caf\xC3\xA9 \xE2\x82\xAC", "CAF\x82 ?"}};  // UTF-8; the euro sign has no code
  for (const auto& c : cases) {
    testing::ScriptedHost host;
    host.setMouseButtons(0);  // ends the program right after the name is taken
    host.after(0.1).text("q");
    Program p(host.ports());
    testing::RunScript(p, c.line);
    EXPECT_EQ(p.commandLineName, c.name) << c.line;
  }
}

// The name given on the command line, as main hands it over, leads to its file at the start and
// again when F5 S Enter saves under the name the prompt offers: the exact name before its case
// twins, the DOS separator beside the Linux one; blanks alone are no name at all.
TEST(StartUpCommandLine, TheNameGivenLeadsToItsFileAtTheStartAndAtTheSave) {
  const struct {
    const char* given;
    const char* loaded;  // row 1 after start-up ("" for a new drawing)
    const char* offered;
    const char* saved;  // the file F5 S Enter writes
  } cases[] = {
      {"  art", "art", "ART.CBX", "art.cbx"},
      {"   ", "", "MYFILE.CBX", "MYFILE.CBX"},
      {"subdir\\picture", "inner", "SUBDIR\\PICTURE.CBX", "subdir/picture.cbx"},
      {"subdir/picture.cbx", "inner", "SUBDIR\\PICTURE.CBX", "subdir/picture.cbx"},
      {"pic.cbx", "lower", "PIC.CBX", "pic.cbx"},
      {"Pic.cbx", "mixed", "PIC.CBX", "Pic.cbx"},
      {"PIC.CBX", "mixed", "PIC.CBX", "Pic.cbx"},  // no exact name: the first twin in byte order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    testing::ScriptedHost host;
    const struct {
      const char* name;
      const char* text;
    } files[] = {{"art.cbx", "art"},
                 {"Pic.cbx", "mixed"},
                 {"pic.cbx", "lower"},
                 {"subdir/picture.cbx", "inner"},
                 {"   .CBX", "blanks"}};
    std::filesystem::create_directory(host.directory() + "/subdir");
    for (const auto& f : files) host.writeFile(f.name, std::string(f.text) + "\r\n");
    Program p(host.ports());
    host.after(1.5).fkey(5).after(0.2).text("s").after(1).enter().after(3).move(40, 10);
    ASSERT_FALSE(testing::RunScript(p, host.files().commandLineNameOf(c.given)).exited);
    EXPECT_EQ(p.commandLineName.empty() ? "MYFILE.CBX" : p.commandLineName, c.offered);
    // The save writes all 21 rows: the file it wrote is the only one that grew.
    const std::string saved = host.readFile(c.saved);
    EXPECT_TRUE(saved.starts_with(c.loaded + std::string("\r\n"))) << saved;
    EXPECT_GE(std::count(saved.begin(), saved.end(), '\n'), 21) << saved;
    for (const auto& f : files) {
      if (std::string(f.name) != c.saved) {
        EXPECT_EQ(host.readFile(f.name), std::string(f.text) + "\r\n") << f.name;
      }
    }
  }
}

TEST(StartUpWithoutMouse, MessageOnTheScreenAsFoundAndAnyKeyEnds) {
  testing::ScriptedHost keys[3];
  keys[0].after(0.1).text("q");
  keys[1].after(0.1).fkey(1);  // a bound key too
  keys[2].after(0.1).esc();
  for (testing::ScriptedHost& host : keys) {
    host.setMouseButtons(0);
    Program p(host.ports());
    testing::RunResult result = testing::RunScript(p);
    ASSERT_TRUE(result.exited);
    EXPECT_NE(result.status, 0);
    EXPECT_FALSE(p.console.pagesSelected());
    EXPECT_EQ(TextAt(p, 2, 1, 43, kShellPage), " Sorry, but CelBox requires a mouse to run.");
    EXPECT_EQ(TextAt(p, 4, 1, 17, kShellPage), " Any Key to Exit ");
    EXPECT_EQ(p.console.cellAt(kShellPage, 2, 2).attr, 12);
    EXPECT_TRUE(host.restored());
    EXPECT_TRUE(host.keptLastFrame());
  }
}

}  // namespace
}  // namespace celbox
