#include "tools/text_mode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/tool_rig.h"
#include "tools/box.h"

namespace celbox {
namespace {

using testing::ScriptedHost;
using testing::ToolRig;

// Text mode as the Alt-T frame runs it. The script's end stops it while it waits for a key,
// with the cursor where the last key left it; false then.
bool Edit(ToolRig& rig, int column, int row) {
  rig.p.toolRunning = true;
  return rig.run([&] { EditText(rig.p, column, row); });
}

// One run of text mode: the prefilled cells, the start, the keys and where the cursor must end.
struct CursorCase {
  const char* name;
  int column, row;                      // where text mode starts
  std::function<void(ToolRig&)> setUp;  // prefilled cells
  std::function<void(ScriptedHost&)> keys;
  int cursorRow, cursorColumn;  // after the keys
};

void Nothing(ToolRig&) {}

TEST(EditText, MovementKeysStopAtTheirLimits) {
  // Both helpers capture by value, since the functions they return are called only in the loop
  // below.
  auto key = [](uint8_t scanCode) { return [scanCode](ScriptedHost& h) { h.extended(scanCode); }; };
  auto typed = [](std::string chars) { return [chars](ScriptedHost& h) { h.text(chars); }; };
  // Home goes to the first character of the row and End to the cell after the last one: "ab" at 29
  // and 30 gives 31, while a "z" at 80 leaves no cell after it. Enter goes down a row and back to
  // the column where text mode started, not to column 1 or a clicked one: after the click at
  // column 30, row 8 it ends at row 9, column 10. From row 21 on it stays in its row.
  const CursorCase cases[] = {
      {"Home on a blank row", 40, 5, Nothing, key(scan::kHome), 5, 1},
      {"Home", 40, 5, [](ToolRig& r) { r.put(5, 7, "hi", 4); }, key(scan::kHome), 5, 7},
      {"End on a blank row", 40, 5, Nothing, key(scan::kEnd), 5, 80},
      {"End", 10, 5, [](ToolRig& r) { r.put(5, 29, "ab", 4); }, key(scan::kEnd), 5, 31},
      {"End at 80", 10, 5, [](ToolRig& r) { r.put(5, 80, "z", 4); }, key(scan::kEnd), 5, 80},
      {"code 0 counts as blank", 10, 5, [](ToolRig& r) { r.put(5, 30, std::string(1, '\0'), 4); },
       key(scan::kEnd), 5, 80},
      {"Left at 1", 1, 5, Nothing, key(scan::kLeft), 5, 1},
      {"Left", 10, 5, Nothing, key(scan::kLeft), 5, 9},
      {"Right at 80", 80, 5, Nothing, key(scan::kRight), 5, 80},
      {"Right", 10, 5, Nothing, key(scan::kRight), 5, 11},
      {"Up at 1", 10, 1, Nothing, key(scan::kUp), 1, 10},
      {"Up", 10, 5, Nothing, key(scan::kUp), 4, 10},
      {"Down at 21", 10, 21, Nothing, key(scan::kDown), 21, 10},
      {"Down", 10, 5, Nothing, key(scan::kDown), 6, 10},
      {"PgUp", 10, 5, Nothing, key(scan::kPgUp), 1, 10},
      {"PgDn", 10, 5, Nothing, key(scan::kPgDn), 21, 10},
      {"Backspace at 1", 1, 5, Nothing, typed("\b"), 5, 1},
      {"Backspace", 10, 5, Nothing, typed("\b"), 5, 9},
      {"Enter", 10, 5, Nothing, typed("ab\r"), 6, 10},
      {"Enter on row 21", 10, 21, Nothing, typed("ab\r"), 21, 10},
      {"Enter on row 22", 10, 22, Nothing, typed("ab\r"), 22, 10},
      {"Enter on row 23", 10, 23, Nothing, typed("ab\r"), 23, 10},
      {"Enter after a click elsewhere", 10, 5, Nothing,
       [](ScriptedHost& h) { h.move(30, 8).after(0.05).click(30, 8).after(0.05).enter(); }, 9, 10},
  };
  for (const CursorCase& c : cases) {
    ToolRig rig;
    c.setUp(rig);
    // The keys are only queued here; Edit plays them.
    c.keys(rig.host);
    EXPECT_FALSE(Edit(rig, c.column, c.row)) << c.name;
    EXPECT_EQ(rig.p.console.cursorRowRaw(), c.cursorRow) << c.name;
    EXPECT_EQ(rig.p.console.cursorColumnRaw(), c.cursorColumn) << c.name;
  }
}

TEST(EditText, BackspaceBlanksTheCellLeftOfTheCursorOnlyPastColumn1) {
  ToolRig rig(12);
  rig.put(5, 1, "xy", 4);
  // From column 3 the first two presses blank columns 2 and 1, and the third finds nothing to its
  // left. The blanks take the current colour 12, not the 4 of the text they replace.
  rig.host.text("\b\b\b");
  EXPECT_FALSE(Edit(rig, 3, 5));
  EXPECT_EQ(rig.cell(5, 1), (Cell{' ', 12}));
  EXPECT_EQ(rig.cell(5, 2), (Cell{' ', 12}));
}

TEST(EditText, InsAndDelShiftTheRestOfTheRowInTheCurrentColour) {
  struct Case {
    const char* name;
    int column;
    uint8_t scanCode;
    std::string columns1to6;
    char column80;
  } cases[] = {
      {"Ins", 2, scan::kIns, "a bcde", ' '},  // the character at column 80 is lost
      {"Del", 2, scan::kDel, "acde  ", ' '},
      {"Ins at 80", 80, scan::kIns, "abcde ", ' '},
      {"Del at 80", 80, scan::kDel, "abcde ", ' '},
  };
  for (const Case& c : cases) {
    ToolRig rig(12);
    rig.put(5, 1, "abcde", 4);
    rig.put(5, 80, "z", 4);
    rig.host.extended(c.scanCode);
    EXPECT_FALSE(Edit(rig, c.column, 5)) << c.name;
    EXPECT_EQ(rig.text(5, 1, 6), c.columns1to6) << c.name;
    EXPECT_EQ(rig.cell(5, 80), (Cell{static_cast<uint8_t>(c.column80), 12})) << c.name;
    // The whole row from the cursor to column 80 is rewritten in the current colour, blanks
    // included; what stands left of the cursor keeps its own.
    for (int column = c.column; column <= 80; ++column) {
      EXPECT_EQ(rig.cell(5, column).attr, 12) << c.name << " column " << column;
    }
    if (c.column > 1) {
      EXPECT_EQ(rig.cell(5, 1).attr, 4) << c.name;
    }
    EXPECT_EQ(rig.p.console.cursorRowRaw(), 5) << c.name;
    EXPECT_EQ(rig.p.console.cursorColumnRaw(), c.column) << c.name;
  }
}

TEST(EditText, TypingPastColumn80GoesOnAtColumn1OfTheNextRowAndNeverScrolls) {
  struct Case {
    int column, row;
    std::string typed;
    int lastRow, lastColumn;  // where the last character lands
  } cases[] = {{78, 5, "abcd", 6, 1}, {79, 23, "abcd", 24, 2}, {80, 24, "ab", 24, 1}};
  for (const Case& c : cases) {
    ToolRig rig(12);
    rig.put(1, 1, "R", 4);
    rig.host.text(c.typed);
    EXPECT_FALSE(Edit(rig, c.column, c.row));
    EXPECT_EQ(rig.cell(c.lastRow, c.lastColumn), (Cell{uint8_t(c.typed.back()), 12})) << c.row;
    EXPECT_EQ(rig.cell(c.row, c.column), (Cell{uint8_t(c.typed[0]), 12})) << c.row;
    // A scroll would have carried this mark out of row 1.
    EXPECT_EQ(rig.cell(1, 1), (Cell{'R', 4})) << c.row;
  }
}

TEST(EditText, ExtendedKeyWithoutAMeaningIsWrittenAsCode0AndItsScanCode) {
  ToolRig rig;
  // F4 has scan code 62, which is the character '>', so the key fills two cells.
  rig.host.fkey(4);
  EXPECT_FALSE(Edit(rig, 10, 5));
  EXPECT_EQ(rig.cell(5, 10).ch, 0);
  EXPECT_EQ(rig.cell(5, 11).ch, '>');
}

TEST(EditText, ShowsThePromptTheCursorAndThePositionBeforeTheKeyMoved) {
  struct Case {
    std::string currentChar, status;
  } cases[] = {{"A", "\"A\"  10   5 "}, {"", "\"\"  10   5 "}};
  for (const Case& c : cases) {
    ToolRig rig(12);
    rig.p.currentChar = c.currentChar;
    rig.host.extended(scan::kRight);
    EXPECT_FALSE(Edit(rig, 10, 5));
    EXPECT_EQ(rig.text(23, 23, 47), "Enter Text Now (esc=done)");
    EXPECT_EQ(rig.cell(23, 23).attr, 12);  // the colour in force at the start
    EXPECT_EQ(rig.text(24, 37, 36 + static_cast<int>(c.status.size())), c.status);
    Frame frame = rig.p.console.composeFrame();
    EXPECT_TRUE(frame.cursorShown);
    EXPECT_EQ(frame.cursorStart, 4);
    EXPECT_EQ(frame.cursorStop, 5);
    EXPECT_EQ(rig.p.console.cursorColumnRaw(), 11);
  }
}

TEST(EditText, HeldButtonMovesTheCursorBeforeTheKeyIsTaken) {
  ToolRig rig(12);
  rig.p.currentChar = "A";
  rig.host.move(30, 8).after(0.05).press(30, 8).after(0.05).move(31, 9, 0).after(0.05);
  rig.host.text("z").after(0.05).release(31, 9).after(0.05);
  rig.host.press(40, 3).text("y").after(0.05).release(40, 3);
  EXPECT_FALSE(Edit(rig, 10, 5));
  EXPECT_EQ(rig.cell(9, 31), (Cell{'z', 12}));
  EXPECT_EQ(rig.cell(3, 40), (Cell{'y', 12}));
  EXPECT_EQ(rig.text(24, 37, 48), "\"A\"  40   3 ");
}

TEST(EditText, StartsAtTheFirstCellWhenThePointerWasNeverTracked) {
  ToolRig rig(12);
  rig.host.text("q");
  int column = 0, row = 0;
  rig.p.toolRunning = true;
  EXPECT_FALSE(rig.run([&] { EditText(rig.p, column, row); }));
  EXPECT_EQ(rig.cell(1, 1), (Cell{'q', 12}));
}

TEST(EditText, EscEndsTextModeWithTheCursorOnRow24) {
  ToolRig rig(12);
  rig.host.text("Hi").after(0.05);
  rig.esc();
  // True, unlike in the tests above: Esc makes EditText return before the script ends.
  ASSERT_TRUE(Edit(rig, 10, 5));
  EXPECT_EQ(rig.text(5, 10, 11), "Hi");
  EXPECT_EQ(rig.p.console.cursorRowRaw(), 24);
  EXPECT_EQ(rig.p.console.cursorColumnRaw(), 23);
}

TEST(EditText, F9RepaintsAndTextModeGoesOnWhereTheBarLeftTheCursor) {
  ToolRig rig(12);
  rig.host.text("a").after(0.05).fkey(9).after(0.05).text("b").after(0.05);
  rig.esc();
  ASSERT_TRUE(Edit(rig, 10, 5));
  // It was typed in 12 and the repaint made it white; the current colour stays 12, as the "b"
  // shows.
  EXPECT_EQ(rig.cell(5, 10), (Cell{'a', 15}));
  EXPECT_EQ(rig.cell(24, 30), (Cell{'b', 12}));  // the bar's redraw ends at row 24, column 30
}

TEST(EditText, AltBDrawsABoxAndEndsTextMode) {
  ToolRig rig(12);
  rig.host.text("a").after(0.05).alt('b').after(0.05);
  rig.click(20, 10).click(22, 12);
  ASSERT_TRUE(Edit(rig, 10, 5));
  EXPECT_EQ(rig.cell(5, 10), (Cell{'a', 12}));
  EXPECT_EQ(rig.text(10, 20, 22), "\xDA\xC4\xBF");
  EXPECT_FALSE(rig.p.toolRunning);
}

TEST(AltT, TypesAtThePointerInTheRunningProgramAndEndsWithTheBarBack) {
  testing::ScriptedHost host;
  Program p(host.ports());
  host.after(0.1).move(10, 5).after(0.1).alt('t').after(0.1).text("Hi").after(0.1).esc();
  host.after(0.5).move(10, 5).after(0.1);
  EXPECT_FALSE(testing::RunScript(p).exited);
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 5, 10), (Cell{'H', 15}));
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 5, 11), (Cell{'i', 15}));
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 23, 23), (Cell{213, 14}));  // the prompt is gone
  EXPECT_FALSE(p.toolRunning);
  EXPECT_FALSE(p.console.cursorShown());
}

// A key as a multiplexer passes an Alt key of the terminal outside: the character + 128, with
// its Alt key reading. `character` 0: a character code page 437 lacks.
KeyEvent EightBitMeta(uint8_t character, uint8_t altScan) {
  // The character goes in as an ordinary key's would, and the Alt reading travels beside it, so
  // whoever takes the key chooses between the two.
  KeyEvent key{0, false, 0, character};
  key.metaScan = altScan;
  key.metaModifiers = shift::kAlt;
  return key;
}

// Outside text it is the Alt key (Alt-T starts text mode, Alt-B a box); in text mode and in the
// name field it is the character typed, or nothing where code page 437 lacks it.
TEST(AltT, AnAltKeyInTheEightBitFormIsTheCharacterOnlyWhereTextIsTyped) {
  constexpr uint8_t kT = 0x14, kB = 0x30, kC = 0x2E;
  const KeyEvent altT = EightBitMeta(0x93, kT);   // o circumflex
  const KeyEvent altB = EightBitMeta(0x83, kB);   // a circumflex
  const KeyEvent altC = EightBitMeta(0, kC);      // a tilde: no code page 437 code
  testing::ScriptedHost host;
  Program p(host.ports());
  host.after(0.1).move(10, 5).after(0.1).key(altT).after(0.1).key(altB).key(altC).text("x");
  host.after(0.1).esc().after(0.5).key(altB).after(0.1).click(20, 10).after(0.1).click(22, 12);
  host.after(0.5).fkey(5).after(0.1).text("s").after(1).text("A").key(altB).key(altC);
  host.after(0.1);
  EXPECT_FALSE(testing::RunScript(p).exited);
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 5, 10).ch, 0x83);
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 5, 11).ch, 'x');
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 10, 20).ch, 0xDA) << "the box's corner";
  EXPECT_EQ(p.typedName, "A\x83");
}

}  // namespace
}  // namespace celbox
