#include "console/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "console/mouse_driver.h"
#include "program/program.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::ScriptedHost;

// Records the waits the console asks of the host. A wait for input once the script is used up
// returns with nothing, as after a wake-up that brought no input (a resize), so a test goes on.
class WaitRecordingHost : public ScriptedHost {
 public:
  struct Wait {
    int ms;  // -1: no time limit
  };
  void pollInput(std::vector<InputEvent>& out, int waitMs) override {
    if (waitMs != 0) waits.push_back({waitMs});
    try {
      ScriptedHost::pollInput(out, waitMs);
    } catch (const testing::ScriptEnded&) {
    }
  }
  std::vector<Wait> waits;
};

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { console.SelectPages(0, 0); }

  std::string rowText(int row, int first, int last) {
    std::string text;
    for (int column = first; column <= last; ++column) {
      text += static_cast<char>(console.cellAt(console.activePage(), row, column).ch);
    }
    return text;
  }
  void expectCursor(int row, int column) {
    EXPECT_EQ(console.cursorRowRaw(), row);
    EXPECT_EQ(console.cursorColumnRaw(), column);
  }

  WaitRecordingHost host;
  Console console{host};
};

TEST_F(ConsoleTest, OneCharacterAtColumn80LeavesTheCursorPastTheRow) {
  console.SetCursor(5, 80);
  console.WriteText("a");
  EXPECT_EQ(console.ReadChar(5, 80), 'a');
  expectCursor(5, 81);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.CursorRow(), 6);
  console.WriteText("b");
  EXPECT_EQ(console.ReadChar(6, 1), 'b');
  expectCursor(6, 2);
}

TEST_F(ConsoleTest, FitRuleMovesATextThatDoesNotFitToTheNextRow) {
  console.SetCursor(5, 80);
  console.WriteText("ab");
  EXPECT_EQ(console.ReadChar(5, 80), ' ');
  EXPECT_EQ(rowText(6, 1, 2), "ab");
  console.SetCursor(8, 79);
  console.WriteText("cd");
  EXPECT_EQ(rowText(8, 79, 80), "cd");
  expectCursor(8, 81);
  // An empty text never moves the cursor, not even from column 81.
  console.WriteText("");
  expectCursor(8, 81);
  // From column 1 a long text is not moved: it wraps.
  console.SetCursor(10, 1);
  console.WriteText(std::string(85, 'x'));
  expectCursor(11, 6);
}

TEST_F(ConsoleTest, WriteLineOfAFullRowEndsOnTheFollowingRow) {
  console.SetCursor(5, 1);
  console.WriteLine(std::string(80, 'z'));
  EXPECT_EQ(rowText(5, 1, 80), std::string(80, 'z'));
  expectCursor(6, 1);
  EXPECT_EQ(console.ReadChar(6, 1), ' ');
}

TEST_F(ConsoleTest, NewlineOnRow24ScrollsRows1To24AndKeepsRow25) {
  console.SetCursor(1, 1);
  console.WriteText("first");
  console.SetCursor(2, 1);
  console.WriteText("second");
  console.SetCursor(25, 1);
  console.WriteText("bottom");
  console.SetColors(14, 1);
  console.SetCursor(24, 1);
  console.WriteLine("last");
  EXPECT_EQ(rowText(1, 1, 6), "second");
  EXPECT_EQ(rowText(23, 1, 4), "last");
  EXPECT_EQ(rowText(24, 1, 80), std::string(80, ' '));
  EXPECT_EQ(console.ReadAttribute(24, 1), 30);
  EXPECT_EQ(rowText(25, 1, 6), "bottom");
  expectCursor(24, 1);
}

TEST_F(ConsoleTest, WritingPastColumn80OfRow25ContinuesOnRow24AfterAScroll) {
  console.SetCursor(24, 1);
  console.WriteText("was24");
  console.SetCursor(25, 80);
  console.WriteText("p");
  console.WriteText("q");
  EXPECT_EQ(console.ReadChar(25, 80), 'p');
  EXPECT_EQ(console.ReadChar(24, 1), 'q');
  EXPECT_EQ(rowText(23, 1, 5), "was24");
}

// What a page written at its cursor gained since the last look: the lines as written, the one
// the cursor stands in up to the cursor, and nothing that scrolled off the top.
TEST_F(ConsoleTest, TakeWrittenGivesTheTextSinceTheLastTake) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(console.takeWritten(0), Lines{""});
  console.WriteLine("one");
  console.WriteLine("");
  console.WriteText("half");
  EXPECT_EQ(console.takeWritten(0), (Lines{"one", "", "half"}));
  console.WriteText(" more");
  console.WriteLine(std::string(80, 'w'));  // does not fit: the fit rule starts a new row
  EXPECT_EQ(console.takeWritten(0), (Lines{" more", std::string(80, 'w'), ""}));
  EXPECT_EQ(console.takeWritten(0), Lines{""});

  // Down to the bottom row and on: the page scrolls, and the mark goes up with its text.
  for (int row = console.cursorRowRaw(); row < 24; ++row) console.WriteLine("fill");
  console.takeWritten(0);
  console.WriteLine("a");
  console.WriteLine("b");
  EXPECT_EQ(console.takeWritten(0), (Lines{"a", "b", ""}));
  Lines many;
  for (int i = 0; i < 30; ++i) {
    console.WriteLine("line " + std::to_string(i));
    if (i >= 7) many.push_back("line " + std::to_string(i));
  }
  many.push_back("");
  EXPECT_EQ(console.takeWritten(0), many) << "the 23 rows still on the page";

  console.WriteText("gone");
  console.ClearScreen();
  console.WriteText("after");
  EXPECT_EQ(console.takeWritten(0), Lines{"after"});
  console.SelectPages(1, 1);
  console.WriteLine("another page");
  EXPECT_EQ(console.takeWritten(0), Lines{""});
  EXPECT_EQ(console.takeWritten(1), (Lines{"another page", ""}));
}

TEST_F(ConsoleTest, CursorRowAtColumn81IsTheRowOfTheNextCharacter) {
  struct Case {
    int row, expected;
  } cases[] = {{1, 2}, {23, 24}, {24, 24}, {25, 24}};
  for (const Case& c : cases) {
    console.SetCursor(c.row, 80);
    console.WriteText("x");
    EXPECT_EQ(console.CursorRow(), c.expected) << c.row;
    EXPECT_EQ(console.CursorColumn(), 1) << c.row;
  }
}

TEST_F(ConsoleTest, SetCursorRowKeepsColumn81) {
  console.SetCursor(3, 80);
  console.WriteText("x");
  console.SetCursorRow(10);
  expectCursor(10, 81);
  console.WriteText("y");
  EXPECT_EQ(console.ReadChar(11, 1), 'y');
}

TEST_F(ConsoleTest, ControlCodes) {
  struct Case {
    const char* name;
    int row, column;
    std::string text;
    int endRow, endColumn;
  } cases[] = {
      {"bell stays", 5, 10, "\x07", 5, 10},
      {"tab from 1", 5, 1, "\t", 5, 9},
      {"tab from 9 writes eight", 5, 9, "\t", 5, 17},
      {"tab from 75", 5, 75, "\t", 5, 81},
      {"tab from 81 wraps first", 5, 80, "x\t", 6, 9},
      {"line feed", 5, 10, "\n", 6, 1},
      {"return", 5, 10, "\r", 6, 1},
      {"home", 5, 10, "\x0b", 1, 1},
      {"right", 5, 10, "\x1c", 5, 11},
      {"right at 80", 5, 80, "\x1c", 6, 1},
      {"right at 80 of row 24", 24, 80, "\x1c", 24, 80},
      {"right at 80 of row 25", 25, 80, "\x1c", 25, 80},
      {"left", 5, 10, "\x1d", 5, 9},
      {"left at 1", 5, 1, "\x1d", 4, 80},
      {"left at 1 of row 1", 1, 1, "\x1d", 1, 1},
      {"left at 1 of row 25", 25, 1, "\x1d", 25, 1},
      {"up", 5, 10, "\x1e", 4, 10},
      {"up on row 1", 1, 10, "\x1e", 1, 10},
      {"up on row 25", 25, 10, "\x1e", 25, 10},
      {"down", 5, 10, "\x1f", 6, 10},
      {"down on row 24", 24, 10, "\x1f", 24, 10},
      {"down on row 25", 25, 10, "\x1f", 25, 10},
  };
  for (const Case& c : cases) {
    console.SetCursor(c.row, c.column);
    console.WriteText(c.text);
    EXPECT_EQ(console.cursorRowRaw(), c.endRow) << c.name;
    EXPECT_EQ(console.cursorColumnRaw(), c.endColumn) << c.name;
  }
  EXPECT_EQ(host.bells(), 1);
}

TEST_F(ConsoleTest, ControlCodesDrawNothingButBackspaceAndDeleteAreGlyphs) {
  console.SetCursor(5, 1);
  console.WriteText("\x07\x08\x7f\xff");
  EXPECT_EQ(console.cellAt(0, 5, 1).ch, 8);
  EXPECT_EQ(console.cellAt(0, 5, 2).ch, 127);
  EXPECT_EQ(console.cellAt(0, 5, 3).ch, 255);
  console.SetCursor(7, 1);
  console.SetColor(2);
  console.WriteText("\t");
  EXPECT_EQ(rowText(7, 1, 8), std::string(8, ' '));
  EXPECT_EQ(console.ReadAttribute(7, 8), 2);
}

TEST_F(ConsoleTest, FormFeedBlanksRows1To24Only) {
  console.SetCursor(3, 3);
  console.WriteText("gone");
  console.SetCursor(25, 1);
  console.WriteText("kept");
  console.SetColors(15, 4);
  console.WriteText("\x0c");
  EXPECT_EQ(rowText(3, 3, 6), "    ");
  EXPECT_EQ(console.ReadAttribute(3, 3), 0x4F);
  EXPECT_EQ(rowText(25, 1, 4), "kept");
  EXPECT_EQ(console.ReadAttribute(25, 1), 7);
  expectCursor(1, 1);
}

TEST_F(ConsoleTest, AttributesFromColours) {
  struct Case {
    int foreground, background, attribute;
  } cases[] = {{15, 0, 15}, {20, 0, 132}, {23, 0, 135},  {0, 7, 112},
               {14, 1, 30}, {7, 9, 0x17}, {31, 15, 0xFF}};
  for (const Case& c : cases) {
    console.SetColors(c.foreground, c.background);
    console.SetCursor(1, 1);
    console.WriteText("a");
    EXPECT_EQ(console.ReadAttribute(1, 1), c.attribute) << c.foreground << " on " << c.background;
  }
  console.SetColors(1, 2);
  console.SetColor(20);
  EXPECT_EQ(console.attribute(), 0xA4);
}

TEST_F(ConsoleTest, ClearScreenUsesTheCurrentAttributeEverywhere) {
  console.SetColor(20);
  console.SetCursor(9, 9);
  console.ClearScreen();
  for (int row : {1, 13, 25}) {
    for (int column : {1, 40, 80}) {
      EXPECT_EQ(console.ReadAttribute(row, column), 132);
      EXPECT_EQ(console.ReadChar(row, column), 32);
    }
  }
  expectCursor(1, 1);
}

TEST_F(ConsoleTest, ReadCharOfCodeZeroIsABlank) {
  console.SetCursor(2, 2);
  console.WriteText(std::string(1, '\0'));
  EXPECT_EQ(console.cellAt(0, 2, 2).ch, 0);
  EXPECT_EQ(console.ReadChar(2, 2), 32);
}

TEST_F(ConsoleTest, TabTo) {
  struct Case {
    int row, column, target;
    int endRow, endColumn, blanks;
  } cases[] = {
      {5, 22, 49, 5, 49, 27}, {5, 30, 10, 6, 10, 9}, {5, 30, 30, 5, 30, 0}, {5, 1, 0, 5, 1, 0},
      {5, 1, -5, 5, 1, 0},    {5, 1, 81, 5, 1, 0},   {5, 1, 90, 5, 10, 9},  {5, 80, 80, 5, 80, 0},
      {24, 50, 5, 24, 5, 80},  // the scroll brings in a row in the current attribute
  };
  for (const Case& c : cases) {
    console.SetColor(7);
    console.ClearScreen();
    console.SetColor(3);
    console.SetCursor(c.row, c.column);
    console.TabTo(c.target);
    EXPECT_EQ(console.cursorRowRaw(), c.endRow) << c.column << " -> " << c.target;
    EXPECT_EQ(console.cursorColumnRaw(), c.endColumn) << c.column << " -> " << c.target;
    int blanks = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column)
        blanks += console.ReadAttribute(row, column) == 3;
    }
    EXPECT_EQ(blanks, c.blanks) << c.column << " -> " << c.target;
  }
}

TEST_F(ConsoleTest, TabToFromColumn81MakesANewline) {
  console.SetCursor(5, 80);
  console.WriteText("x");
  console.TabTo(80);
  expectCursor(6, 80);
}

TEST_F(ConsoleTest, WriteFormatted) {
  struct Case {
    std::string tmpl;
    std::vector<int> values;
    std::string written;
  } cases[] = {
      {"ascii###", {65}, "ascii 65"},
      {"ascii###", {7}, "ascii  7"},
      {"ascii###", {255}, "ascii255"},
      {"ascii###", {1000}, "ascii%1000"},
      {" ## ", {5, 12}, "  5  12 "},
      {" ## ", {80, 21}, " 80  21 "},
      {"###", {-7}, " -7"},
      {"##", {-10}, "%-10"},
      {"a#b#c", {1, 2}, "a1b2c"},
      {"a#b#c", {1, 2, 3}, "a1b2ca3b"},
  };
  for (const Case& c : cases) {
    console.ClearScreen();
    switch (c.values.size()) {
      case 1:
        console.WriteFormatted(c.tmpl, {c.values[0]});
        break;
      case 2:
        console.WriteFormatted(c.tmpl, {c.values[0], c.values[1]});
        break;
      default:
        console.WriteFormatted(c.tmpl, {c.values[0], c.values[1], c.values[2]});
        break;
    }
    EXPECT_EQ(rowText(1, 1, static_cast<int>(c.written.size())), c.written) << c.tmpl;
    expectCursor(1, static_cast<int>(c.written.size()) + 1);
  }
}

TEST_F(ConsoleTest, WriteFormattedWrapsWithoutTheFitRule) {
  console.SetCursor(3, 78);
  console.WriteFormatted("ascii###", {65});
  EXPECT_EQ(rowText(3, 78, 80), "asc");
  EXPECT_EQ(rowText(4, 1, 5), "ii 65");
}

TEST_F(ConsoleTest, WriteNumberLine) {
  struct Case {
    int number;
    std::string written;
  } cases[] = {{53, " 53 "}, {-7, "-7 "}, {0, " 0 "}, {-32768, "-32768 "}};
  for (const Case& c : cases) {
    console.SetCursor(2, 1);
    console.WriteNumberLine(c.number);
    EXPECT_EQ(rowText(2, 1, static_cast<int>(c.written.size())), c.written);
    expectCursor(3, 1);
  }
  // The trailing blank counts for the fit rule.
  console.SetCursor(7, 78);
  console.WriteNumberLine(53);
  EXPECT_EQ(rowText(7, 78, 80), "   ");
  EXPECT_EQ(rowText(8, 1, 4), " 53 ");
  expectCursor(9, 1);
}

TEST(ConsoleStart, BeforeAnySelectPagesPage0IsBlankWithTheTerminalsCursor) {
  ScriptedHost host;
  Console console(host);
  EXPECT_FALSE(console.pagesSelected());
  EXPECT_EQ(console.activePage(), 0);
  EXPECT_EQ(console.visiblePage(), 0);
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.attribute(), 7);
  EXPECT_EQ(console.ReadChar(25, 80), 32);
  Frame frame = console.composeFrame();
  EXPECT_TRUE(frame.cursorShown);
  EXPECT_EQ(frame.cursorStart, 6);
  EXPECT_EQ(frame.cursorStop, 7);
}

TEST(ConsoleStart, FirstSelectPagesBlanksEveryPageAndHomesEveryCursor) {
  ScriptedHost host;
  Console console(host);
  console.SetColors(14, 4);
  console.SetCursor(12, 40);
  console.WriteText("message");
  console.SelectPages(3, 0);
  for (int page = 0; page < Console::kPages; ++page) {
    EXPECT_EQ(console.cellAt(page, 12, 40), (Cell{32, 7})) << page;
  }
  EXPECT_EQ(console.attribute(), 7);
  EXPECT_EQ(console.activePage(), 3);
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
  console.SelectPages(0, 0);
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST_F(ConsoleTest, SelectPagesKeepsPagesAndCursorsApart) {
  console.SelectPages(1, 1);
  console.SetColors(14, 1);
  console.SelectPages(1, 1);  // the pages in force: nothing happens
  EXPECT_EQ(console.attribute(), 30);
  console.SetCursor(10, 20);
  console.WriteText("drawing");
  console.SelectPages(2, 2);
  EXPECT_EQ(console.foreground(), 7);
  EXPECT_EQ(console.background(), 0);
  EXPECT_EQ(console.attribute(), 7);
  EXPECT_EQ(console.ReadChar(10, 20), 32);
  console.SetCursor(3, 3);
  console.SelectPages(1, 2);
  EXPECT_EQ(console.CursorRow(), 10);
  EXPECT_EQ(console.CursorColumn(), 27);
  EXPECT_EQ(console.ReadChar(10, 20), 'd');
  // The frame shows the visible page and its cursor.
  Frame frame = console.composeFrame();
  EXPECT_EQ(frame.cells[9][19].ch, 32);
  EXPECT_EQ(frame.cursorRow, 3);
  EXPECT_EQ(frame.cursorColumn, 3);
}

TEST_F(ConsoleTest, CursorShapeAndVisibilityLastAcrossPageSwitches) {
  console.ShowCursor(4, 5);
  console.SelectPages(1, 1);
  Frame frame = console.composeFrame();
  EXPECT_TRUE(frame.cursorShown);
  EXPECT_EQ(frame.cursorStart, 4);
  EXPECT_EQ(frame.cursorStop, 5);
  console.HideCursor();
  console.SelectPages(2, 2);
  EXPECT_FALSE(console.composeFrame().cursorShown);
  console.SetCursor(7, 80);
  console.WriteText("x");
  console.ShowCursor(4, 5);
  EXPECT_EQ(console.composeFrame().cursorColumn, 80);  // column 81 is shown at 80
}

TEST_F(ConsoleTest, OutOfRangeArgumentsFailWithNumber5AndChangeNothing) {
  console.SelectPages(1, 1);
  console.SetColors(3, 1);
  console.SetCursor(7, 7);
  console.WriteText("abc");
  struct Case {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"SetCursor row 26", [&] { console.SetCursor(26, 1); }},
      {"SetCursor row 0", [&] { console.SetCursor(0, 1); }},
      {"SetCursor column 0", [&] { console.SetCursor(1, 0); }},
      {"SetCursor column 81", [&] { console.SetCursor(1, 81); }},
      {"SetCursorColumn 81", [&] { console.SetCursorColumn(81); }},
      {"SetCursorColumn 0", [&] { console.SetCursorColumn(0); }},
      {"SetCursorRow 26", [&] { console.SetCursorRow(26); }},
      {"SetCursorRow 0", [&] { console.SetCursorRow(0); }},
      {"SetColor 32", [&] { console.SetColor(32); }},
      {"SetColor -1", [&] { console.SetColor(-1); }},
      {"SetColors background 16", [&] { console.SetColors(7, 16); }},
      {"SetColors foreground 32", [&] { console.SetColors(32, 0); }},
      {"ShowCursor 32", [&] { console.ShowCursor(4, 32); }},
      {"ShowCursor -1", [&] { console.ShowCursor(-1, 5); }},
      {"SelectPages 8", [&] { console.SelectPages(8, 1); }},
      {"SelectPages -1", [&] { console.SelectPages(1, -1); }},
      {"ReadChar row 26", [&] { console.ReadChar(26, 1); }},
      {"ReadAttribute column 81", [&] { console.ReadAttribute(1, 81); }},
      {"WriteFormatted without a field", [&] { console.WriteFormatted("ascii", {65}); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.name << " did not fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), 5) << c.name;
    }
    EXPECT_EQ(console.activePage(), 1) << c.name;
    EXPECT_EQ(console.visiblePage(), 1) << c.name;
    EXPECT_EQ(console.attribute(), 0x13) << c.name;
    expectCursor(7, 10);
    EXPECT_EQ(rowText(7, 7, 11), "abc  ") << c.name;
    EXPECT_EQ(console.composeFrame().cursorStart, 6) << c.name;
  }
  // The edges themselves are accepted.
  console.SetCursor(25, 80);
  console.SetColors(31, 15);
  console.ShowCursor(0, 31);
  console.SelectPages(7, 0);
}

TEST_F(ConsoleTest, KeysComeBackAsTheirCodesAndEnhancedOnesAreDropped) {
  host.extended(scan::kHome).extended(scan::kUp, 0x04).text("a").fkey(1, 0x02);
  EXPECT_EQ(console.PollKey(), std::string("\0\x47", 2));
  EXPECT_EQ(console.PollKey(), "a");
  EXPECT_EQ(console.PollKey(), std::string("\0\x54", 2));
  EXPECT_EQ(console.PollKey(), "");
}

// A terminal that reports the lock states with each key (the kitty protocol) is believed on Caps
// Lock over the count of lock presses, which misses a Caps Lock switched on before the program
// started; on the lock key itself the press still switches its lock. Its Num Lock is not: the
// program switched Num Lock off at start-up, and a keyboard left with it on must not take Esc and
// the Alt keys from their bindings.
TEST_F(ConsoleTest, LockStatesReportedWithAKeyWin) {
  std::vector<uint8_t> seen;
  console.setKeyTaker([&](const KeyEvent& key, uint8_t state) {
    seen.push_back(state);
    return key.scan != scan::kCapsLock;
  });
  KeyEvent altB{0x30, false, 0x08, 0, true, 0x40};            // Alt-B, Caps Lock on
  KeyEvent plain{0x30, false, 0, 'b', true, 0x20};            // b, Num Lock on, Caps Lock off
  KeyEvent caps{scan::kCapsLock, false, 0, 0, true, 0};       // its own press
  KeyEvent unreported{0x30, false, 0, 'b'};                   // no lock states with it
  KeyEvent escNumLock{scan::kEsc, false, 0, 27, true, 0x20};  // Esc, Num Lock on
  host.key(altB).key(plain).key(caps).key(unreported).key(escNumLock);
  EXPECT_EQ(console.PollKey(), "");
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x48, 0x00, 0x00, 0x40, 0x00}));
}

TEST_F(ConsoleTest, TheKeyTakerSeesTheShiftStateBeforeTheKeyActs) {
  std::vector<std::pair<uint8_t, uint8_t>> seen;  // scan, shift state
  bool takeNumLock = false;
  console.setKeyTaker([&](const KeyEvent& key, uint8_t state) {
    seen.push_back({key.scan, state});
    return key.scan == 0x30 || (takeNumLock && key.scan == scan::kNumLock);
  });
  KeyEvent caps{scan::kCapsLock, false, 0, 0};
  KeyEvent num{scan::kNumLock, false, 0, 0};
  host.key(caps).alt('b').text("b").key(caps);
  EXPECT_EQ(console.PollKey(), "");  // Caps Lock gives no key; Alt-B and b were taken
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].second, 0x00);
  EXPECT_EQ(seen[1].second, 0x48);  // Caps Lock on, Alt held
  EXPECT_EQ(seen[2].second, 0x40);
  EXPECT_EQ(seen[3].second, 0x40);  // before this Caps Lock switches it off again
  EXPECT_EQ(console.ShiftStateByte() & 0xF0, 0);
  // A lock key that is taken does not change its lock.
  takeNumLock = true;
  host.after(0.1).key(num);
  host.after(0.1).key(num);
  console.Delay(0.15);
  EXPECT_EQ(console.ShiftStateByte() & shift::kNumLock, 0);
  takeNumLock = false;
  console.Delay(0.1);
  EXPECT_EQ(console.ShiftStateByte() & shift::kNumLock, shift::kNumLock);
  console.ClearShiftStateBits(shift::kNumLock);
  EXPECT_EQ(console.ShiftStateByte() & shift::kNumLock, 0);
}

TEST_F(ConsoleTest, TheInsKeyTogglesTheInsertBit) {
  host.extended(scan::kIns).extended(scan::kIns, 0x02);
  EXPECT_EQ(console.PollKey(), std::string("\0\x52", 2));
  EXPECT_EQ(console.ShiftStateByte() & shift::kInsert, 0);  // toggled on, then off again
  EXPECT_EQ(console.PollKey(), std::string("\0\x52", 2));
  host.after(1).extended(scan::kIns);
  console.Delay(1.5);
  EXPECT_EQ(console.ShiftStateByte() & shift::kInsert, shift::kInsert);
}

TEST_F(ConsoleTest, AFloodOfKeysFillsTheBufferAndDropsTheRest) {
  for (std::size_t i = 0; i < Console::kKeyBufferLimit + 500; ++i) host.text("k");
  host.after(1).text("z");
  EXPECT_EQ(console.PollKey(), "k");
  EXPECT_EQ(console.pendingKeys(), Console::kKeyBufferLimit - 1);
  for (std::size_t i = 1; i < Console::kKeyBufferLimit; ++i) ASSERT_EQ(console.PollKey(), "k");
  console.Delay(1.5);
  EXPECT_EQ(console.PollKey(), "z");
  EXPECT_EQ(console.PollKey(), "");
}

TEST_F(ConsoleTest, DelayEndsWithTheFirstReadingFarEnoughOn) {
  double start = console.ClockSeconds();
  console.Delay(0.25);
  double end = console.ClockSeconds();
  EXPECT_GE(end - start, 0.25);
  EXPECT_LT(end - start, 0.27);
  // Without input it waits in the host once, for all of the time.
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(host.waits[0].ms, 250);
  // However late in the day, the wait is never cut short by the clock's rounding.
  for (double seconds : {0.5, 1.0, 4.0}) {
    double before = host.now();
    console.Delay(seconds);
    EXPECT_GE(host.now() - before, seconds);
    EXPECT_LT(host.now() - before, seconds + 0.011);
  }
}

TEST(ConsoleClock, DelayEndsAcrossMidnight) {
  ScriptedHost host;
  host.setTimeOfDay(86399.9);
  Console console(host);
  float before = console.ClockSeconds();
  EXPECT_GT(before, 86399.8f);
  EXPECT_LT(before, 86400.0f);
  console.Delay(1);
  EXPECT_NEAR(host.now(), 1.0, 0.02);
  EXPECT_LT(console.ClockSeconds(), 1.0f);
}

TEST(ConsoleClock, ClockStaysBelowOneDay) {
  ScriptedHost host;
  host.setTimeOfDay(86399.99999);
  Console console(host);
  EXPECT_LT(console.ClockSeconds(), 86400.0f);
}

// Input cuts a Delay's wait short: the hot keys are serviced as each key arrives, and the wait
// goes on for the rest of the time.
TEST_F(ConsoleTest, HotKeysAreServicedAsInputArrivesDuringDelay) {
  std::vector<double> arrivals;  // when the service hook first saw each key
  std::size_t seen = 0;
  console.setServiceHook([&] {
    if (console.pendingKeys() != seen) arrivals.push_back(host.now());
    seen = console.pendingKeys();
    return false;
  });
  host.after(0.1).text("a").after(0.2).text("b");
  console.Delay(0.5);
  ASSERT_EQ(arrivals.size(), 2u);
  EXPECT_NEAR(arrivals[0], 0.1, 1e-4);
  EXPECT_NEAR(arrivals[1], 0.3, 1e-4);
  EXPECT_EQ(host.waits.size(), 3u);  // to each key, then to the end
  EXPECT_NEAR(host.now(), 0.5, 2e-3);
}

// While the service hook says a handler is still due, neither Delay nor an idle read waits: the
// handler runs at the next operation, not after the wait.
TEST_F(ConsoleTest, NoWaitBeginsWhileAHandlerIsDue) {
  int due = 0;
  std::vector<std::size_t> waitsWhenRun;
  console.setServiceHook([&] {
    if (due == 0) return false;
    waitsWhenRun.push_back(host.waits.size());
    return --due > 0;
  });
  due = 3;
  console.Delay(0.1);
  EXPECT_EQ(waitsWhenRun, (std::vector<std::size_t>{0, 0, 0}));
  EXPECT_EQ(host.waits.size(), 1u);  // the Delay's time, once the handlers have run

  console.PollKey();
  console.PollKey();  // unchanged: would wait for input
  std::size_t before = host.waits.size();
  EXPECT_EQ(before, 2u);
  due = 2;
  console.PollKey();
  EXPECT_EQ(host.waits.size(), before) << "a handler was still due: no wait";
  console.PollKey();  // runs the last one, then waits
  EXPECT_EQ(waitsWhenRun, (std::vector<std::size_t>{0, 0, 0, before, before}));
  EXPECT_EQ(host.waits.size(), before + 1);
}

// The status line of the drawing loop is rewritten on every pass; unchanged, it must let the
// loop idle, and a real change must reach the screen.
TEST_F(ConsoleTest, AnUnchangedRewriteIdlesAndARealChangePresents) {
  console.HideCursor();  // as the drawing loop has it
  auto writeStatus = [&](const char* text) {
    console.SetCursor(24, 23);
    console.WriteText(text);
  };
  writeStatus("Col 1 Row 1");
  console.PollKey();
  console.PollKey();  // nothing changed since the previous read: presents, then waits
  ASSERT_EQ(host.waits.size(), 1u);
  EXPECT_EQ(host.waits[0].ms, -1) << "nothing but input can change what the loop sees";
  EXPECT_EQ(host.lastFrame().cells[23][22].ch, 'C');
  int presents = host.presents();

  writeStatus("Col 1 Row 1");
  console.PollKey();
  EXPECT_EQ(host.waits.size(), 2u);
  EXPECT_EQ(host.presents(), presents);

  writeStatus("Col 2 Row 1");
  console.PollKey();
  EXPECT_EQ(host.waits.size(), 2u);  // a change: no wait
  console.PollKey();
  EXPECT_EQ(host.waits.size(), 3u);
  EXPECT_EQ(host.presents(), presents + 1);
  EXPECT_EQ(host.lastFrame().cells[23][26].ch, '2');
}

TEST_F(ConsoleTest, ARefreshOfTheDrawingIsNotPresentedCellByCell) {
  int before = host.presents();
  for (int row = 1; row <= 21; ++row) {
    for (int column = 1; column <= 80; ++column) {
      int code = console.ReadChar(row, column);
      console.SetCursor(row, column);
      console.WriteText(std::string(1, static_cast<char>(code == 32 ? 'r' : 32)));
    }
  }
  EXPECT_LE(host.presents() - before, 2);
  host.after(1).text("x");
  console.PollKey();
  console.PollKey();
  EXPECT_EQ(host.lastFrame().cells[20][79].ch, 'r');
}

TEST_F(ConsoleTest, ThePointerIsDrawnInvertedWithoutTouchingTheCell) {
  MouseDriver mouse(console);
  console.attachMouse(&mouse);
  mouse.MouseReset();
  console.SetColors(30, 1);   // blinking yellow on blue: attribute 9Eh
  console.SetCursor(13, 41);  // the centre cell, where the pointer starts
  console.WriteText("A");
  EXPECT_EQ(console.composeFrame().cells[12][40], (Cell{'A', 0x9E}));  // hidden after a reset
  mouse.ShowPointer();
  EXPECT_EQ(console.composeFrame().cells[12][40], (Cell{'A', 0x61}));
  EXPECT_EQ(console.cellAt(0, 13, 41), (Cell{'A', 0x9E}));
  EXPECT_EQ(console.ReadAttribute(13, 41), 0x9E);
  mouse.SetPointer(0, 0);
  Frame frame = console.composeFrame();
  EXPECT_EQ(frame.cells[12][40], (Cell{'A', 0x9E}));
  EXPECT_EQ(frame.cells[0][0], (Cell{' ', 0x70}));
}

// A loop that hides the pointer to write under it and shows it again before it reads the buttons,
// on a clock on which every step takes 5 ms: no frame may show the pointer missing.
TEST(ConsoleFrames, BusyFramesNeverCatchThePointerHidden) {
  struct SlowClockHost : ScriptedHost {
    int64_t ms = 0;
    int64_t monotonicMs() override { return ms += 5; }
    int framesWithoutPointer = 0;
    void present(const Frame& frame) override {
      ScriptedHost::present(frame);
      if (frame.cells[12][40].attr == 7) ++framesWithoutPointer;
    }
  } host;
  Console console(host);
  MouseDriver mouse(console);
  console.attachMouse(&mouse);
  console.SelectPages(1, 1);
  mouse.MouseReset();
  mouse.ShowPointer();
  host.press(41, 13);
  for (char c = 'a'; c <= 'z'; ++c) {
    mouse.GetPointer();
    mouse.GetButtons();
    mouse.HidePointer();
    console.SetCursor(13, 41);
    console.WriteText(std::string(1, c));
    mouse.ShowPointer();
  }
  EXPECT_GT(host.presents(), 1);
  EXPECT_EQ(host.framesWithoutPointer, 0);
}

// The program's wiring: the hot-key table takes its keys from the pump, and its handlers run
// between two steps of a Delay.
TEST(ConsoleInProgram, BoundKeysAreTakenAndTheirHandlersRunWhileDelayWaits) {
  ScriptedHost host;
  Program p(host.ports());
  p.mouseChecked = true;
  int runs = 0;
  p.hotKeys.BindKey(1, [&] { ++runs; });
  p.hotKeys.KeyOn(1);
  host.after(0.1).fkey(1).fkey(2);
  p.console.Delay(0.2);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(p.console.PollKey(), std::string("\0\x3c", 2));
  EXPECT_EQ(p.console.PollKey(), "");
}

// Two bound keys that arrive together both have their handlers run when they arrive, though the
// table runs one handler per operation and the Delay has long to wait.
TEST(ConsoleInProgram, HandlersDueTogetherAllRunBeforeTheDelayWaitsOn) {
  ScriptedHost host;
  Program p(host.ports());
  p.mouseChecked = true;
  std::vector<double> ranAt;
  for (int binding : {1, 2}) {
    p.hotKeys.BindKey(binding, [&] { ranAt.push_back(host.now()); });
    p.hotKeys.KeyOn(binding);
  }
  host.after(0.1).fkey(1).fkey(2);
  p.console.Delay(10);
  ASSERT_EQ(ranAt.size(), 2u);
  EXPECT_NEAR(ranAt[0], 0.1, 1e-3);
  EXPECT_NEAR(ranAt[1], 0.1, 1e-3);
}

}  // namespace
}  // namespace celbox
