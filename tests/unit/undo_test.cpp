#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "program/drawing_view.h"
#include "program/program.h"
#include "program/undo_history.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::ScriptedHost;
using Drawing = std::vector<Cell>;

constexpr uint8_t kCtrl = 0x04, kShift = 0x02;
// With Ctrl held the character is the letter's place in the alphabet, 26 for Z and 25 for Y. Shift
// does not change it, so only the modifiers tell the redo key Ctrl-Shift-Z from Ctrl-Z.
const KeyEvent kCtrlZ{0x2C, false, kCtrl, 26};
const KeyEvent kCtrlY{0x15, false, kCtrl, 25};
const KeyEvent kCtrlShiftZ{0x2C, false, kCtrl | kShift, 26};

// Takes rows 1 to 21 only, as the bar below them is not part of the drawing. Cells come row by
// row, so a cell is at (row - 1) * 80 + column - 1.
Drawing DrawingOf(const Program& p) {
  Drawing cells;
  for (int row = 1; row <= 21; ++row) {
    for (int column = 1; column <= 80; ++column) {
      cells.push_back(p.console.cellAt(kDrawingPage, row, column));
    }
  }
  return cells;
}

// The pointer goes to the cell first, as a real mouse moves before it clicks.
void ClickAt(ScriptedHost& host, int column, int row, int button = 0) {
  host.after(0.1).move(column, row).after(0.1).click(column, row, button);
}

// Drags one column at a time with the button held, so every cell from `from` to `to` gets an event
// of its own.
void StrokeOver(ScriptedHost& host, int row, int from, int to, int button) {
  host.after(0.1).move(from, row).after(0.1).press(from, row, button);
  for (int column = from + 1; column <= to; ++column) {
    host.after(0.1).move(column, row, button);
  }
  host.after(0.1).release(to, row, button);
}

// A drawing with colours: blocks of colour 5 picked on the help page, then painted, and a
// text file's letters in white.
void Prepare(ScriptedHost& host) {
  // The file only lies ready here; it reaches the drawing when a script retrieves it or the
  // command line names it.
  host.writeFile("PIC.CBX", "picture row one\r\n\r\n   row three\r\n");
  host.after(0.1).fkey(1).after(0.2);
  ClickAt(host, 26, 23);
  // This stroke, columns 10 to 14 of row 5, is an undoable step too: one Ctrl-Z more than a script
  // made changes takes it away.
  StrokeOver(host, 5, 10, 14, 0);
  host.after(0.3);
}

struct Outcome {
  Drawing drawing;
  std::string currentChar;
  int currentColor = 0;
};

Outcome RunWith(const std::function<void(ScriptedHost&)>& script,
                const std::string& commandLine = "") {
  ScriptedHost host;
  Program p{host.ports()};
  Prepare(host);
  script(host);
  host.after(0.5).move(70, 18).after(0.1).move(71, 18);
  EXPECT_FALSE(testing::RunScript(p, commandLine).exited);
  return {DrawingOf(p), p.currentChar, p.currentColor};
}

TEST(Undo, EachKindOfStepIsUndoneAndRedoneWithItsColours) {
  const struct {
    const char* name;
    std::function<void(ScriptedHost&)> change;
  } cases[] = {
      {"paint stroke", [](ScriptedHost& h) { StrokeOver(h, 8, 20, 24, 0); }},
      {"erase stroke", [](ScriptedHost& h) { StrokeOver(h, 5, 11, 13, 2); }},
      {"box",
       [](ScriptedHost& h) {
         h.after(0.1).alt('b');
         ClickAt(h, 30, 3);
         ClickAt(h, 40, 10);
       }},
      {"copy",
       [](ScriptedHost& h) {
         h.after(0.1).alt('c');
         ClickAt(h, 10, 5);
         ClickAt(h, 14, 5);
         h.after(0.3);
         ClickAt(h, 50, 15);
       }},
      {"move",
       [](ScriptedHost& h) {
         h.after(0.1).alt('m');
         ClickAt(h, 10, 5);
         ClickAt(h, 14, 5);
         h.after(0.3);
         ClickAt(h, 50, 15);
       }},
      {"block erase",
       [](ScriptedHost& h) {
         h.after(0.1).alt('m');
         ClickAt(h, 10, 5);
         ClickAt(h, 14, 5);
         h.after(0.3).esc();
       }},
      {"text mode",
       [](ScriptedHost& h) {
         h.after(0.1).move(30, 12).after(0.1).alt('t').after(0.1).text("Hi there").after(0.2).esc();
       }},
      {"fill",
       [](ScriptedHost& h) {
         h.after(0.1).alt('f');
         ClickAt(h, 40, 12);
       }},
      {"fill with blanks",
       [](ScriptedHost& h) {
         h.after(0.1).alt('f');
         ClickAt(h, 12, 5, 2);
       }},
      {"line",
       [](ScriptedHost& h) {
         h.after(0.1).alt('l');
         ClickAt(h, 12, 2);
         ClickAt(h, 30, 9);
       }},
      {"rectangle",
       [](ScriptedHost& h) {
         h.after(0.1).alt('r');
         ClickAt(h, 12, 2);
         ClickAt(h, 30, 9);
       }},
      {"outlined ellipse",
       [](ScriptedHost& h) {
         h.after(0.1).alt('e').after(0.1).alt('e');
         ClickAt(h, 12, 2);
         ClickAt(h, 30, 9);
       }},
      {"flipped copy",
       [](ScriptedHost& h) {
         h.after(0.1).alt('c');
         ClickAt(h, 1, 1);
         ClickAt(h, 14, 5);
         h.after(0.3).text("xy");
         ClickAt(h, 50, 15);
       }},
      {"refresh", [](ScriptedHost& h) { h.after(0.1).fkey(9); }},
      {"clear", [](ScriptedHost& h) { h.after(0.1).fkey(10); }},
      {"retrieve",
       [](ScriptedHost& h) {
         h.after(0.1).fkey(5).after(0.1).text("r").after(0.6).text("PIC").enter();
       }},
      // A plain file keeps no colours, and the screen shows it so: the repaint is a step.
      {"save as a plain drawing",
       [](ScriptedHost& h) {
         h.after(0.1).fkey(5).after(0.1).text("s").after(0.6).text("NEW").enter();
       }},
      {"print", [](ScriptedHost& h) { h.after(0.1).fkey(5).after(0.1).text("p"); }},
  };
  const Outcome before = RunWith([](ScriptedHost&) {});
  for (const auto& c : cases) {
    const Outcome changed = RunWith(c.change);
    ASSERT_NE(changed.drawing, before.drawing) << c.name;
    const Outcome undone = RunWith([&](ScriptedHost& h) {
      c.change(h);
      h.after(1.0).key(kCtrlZ);
    });
    EXPECT_EQ(undone.drawing, before.drawing) << c.name;
    EXPECT_EQ(undone.currentChar, changed.currentChar) << c.name;
    EXPECT_EQ(undone.currentColor, changed.currentColor) << c.name;
    for (const KeyEvent& redoKey : {kCtrlY, kCtrlShiftZ}) {
      const Outcome redone = RunWith([&](ScriptedHost& h) {
        c.change(h);
        h.after(1.0).key(kCtrlZ).after(0.1).key(redoKey);
      });
      EXPECT_EQ(redone.drawing, changed.drawing) << c.name;
    }
  }
}

// A held key's repeats over a slow link arrive in one read: each press is a step of its own, in
// the order pressed, also among other hot keys.
TEST(Undo, EachOfSeveralPressesReadTogetherIsAStep) {
  const auto strokes = [](int count) {
    return [count](ScriptedHost& h) {
      // One stroke a row from row 8 down, none touching another, so each can be missing by itself.
      for (int row = 8; row < 8 + count; ++row) StrokeOver(h, row, 20, 22, 0);
      h.after(0.3);
    };
  };
  const Outcome before = RunWith([](ScriptedHost&) {});
  const Outcome twoStrokes = RunWith(strokes(2));
  const Outcome oneStrokeRefreshed = RunWith([&](ScriptedHost& h) {
    strokes(1)(h);
    h.fkey(9);
  });
  const struct {
    const char* name;
    std::function<void(ScriptedHost&)> keys;
    const Outcome& expected;
  } cases[] = {
      {"three undone", [](ScriptedHost& h) { h.key(kCtrlZ).key(kCtrlZ).key(kCtrlZ); }, before},
      {"three undone, two redone",
       [](ScriptedHost& h) {
         h.key(kCtrlZ).key(kCtrlZ).key(kCtrlZ).after(0.2).key(kCtrlY).key(kCtrlShiftZ);
       },
       twoStrokes},
      // Behind them F9 repaints in white what is left.
      {"two undone, then a refresh", [](ScriptedHost& h) { h.key(kCtrlZ).key(kCtrlZ).fkey(9); },
       oneStrokeRefreshed},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunWith([&](ScriptedHost& h) {
      strokes(3)(h);
      c.keys(h);
    });
    EXPECT_TRUE(outcome.drawing == c.expected.drawing) << c.name;
  }
}

TEST(Undo, StopsAtTheDrawingStartUpLeft) {
  const auto nothing = [](ScriptedHost&) {};
  const Outcome loaded = RunWith(nothing, "PIC");
  const Outcome undone = RunWith(
      [](ScriptedHost& h) { h.after(0.1).key(kCtrlZ).after(0.1).key(kCtrlZ).key(kCtrlZ); }, "PIC");
  // Only the stroke of the preparation is undone; the banner-free loaded file stays.
  const Outcome strokeOnly = RunWith([](ScriptedHost& h) { h.after(0.1).key(kCtrlZ); }, "PIC");
  // Three presses leave the same as one: the second and third find no step, as loading the file at
  // start-up is none.
  EXPECT_EQ(undone.drawing, strokeOnly.drawing);
  EXPECT_NE(undone.drawing, loaded.drawing);
  EXPECT_EQ(static_cast<char>(undone.drawing[0].ch), 'p');
}

// Before any change the keys find nothing to undo or redo: the banner, or the file named on the
// command line, stays as start-up left it.
TEST(Undo, AtTheStartTheKeysChangeNothing) {
  for (const char* commandLine : {"", "PIC"}) {
    Drawing drawing[2];
    for (bool pressed : {false, true}) {
      ScriptedHost host;
      host.writeFile("PIC.CBX", "picture row one\r\n");
      Program p{host.ports()};
      host.after(0.1).move(70, 18);
      if (pressed) host.after(0.1).key(kCtrlZ).after(0.1).key(kCtrlY).key(kCtrlZ).key(kCtrlZ);
      host.after(0.1).move(71, 18);
      ASSERT_FALSE(testing::RunScript(p, commandLine).exited);
      // The flag serves as the index: 0 for the run without the keys, 1 for the one with them.
      drawing[pressed] = DrawingOf(p);
    }
    EXPECT_EQ(drawing[true], drawing[false]) << commandLine;
    const std::string row = commandLine[0] == 0 ? "CelBox" : "picture row one";
    std::string shown;
    // All 21 rows in one string; a text within one row is found whole.
    for (const Cell& cell : drawing[true]) shown += static_cast<char>(cell.ch);
    EXPECT_NE(shown.find(row), std::string::npos) << commandLine;
  }
}

TEST(Undo, ANewChangeDropsWhatCouldHaveBeenRedone) {
  const Outcome onlyB = RunWith([](ScriptedHost& h) {
    h.after(0.1).key(kCtrlZ);  // the preparation's stroke
    // Made after the undo, so it must throw away the stroke waiting to be redone. If that were
    // kept, Ctrl-Y would bring back the blocks in row 5 and the drawings would differ.
    StrokeOver(h, 9, 30, 32, 0);
  });
  const Outcome redoAfterB = RunWith([](ScriptedHost& h) {
    h.after(0.1).key(kCtrlZ);
    StrokeOver(h, 9, 30, 32, 0);
    h.after(0.1).key(kCtrlY);
  });
  EXPECT_EQ(redoAfterB.drawing, onlyB.drawing);
}

TEST(Undo, KeysInsideAToolADialogOrAStrokeDoNothing) {
  // Each script presses Ctrl-Z where `z` stands: the outcome is that of the same script without.
  const struct {
    const char* name;
    std::function<void(ScriptedHost&, const std::function<void()>& z)> script;
  } cases[] = {
      {"corner picking",
       [](ScriptedHost& h, auto z) {
         h.after(0.1).alt('b');
         ClickAt(h, 30, 3);
         z();
         ClickAt(h, 35, 6);
       }},
      {"exit question",
       [](ScriptedHost& h, auto z) {
         h.after(0.1).esc().after(0.1);
         z();
         h.after(0.1).text("n");
       }},
      {"text mode",
       [](ScriptedHost& h, auto z) {
         h.after(0.1).move(30, 12).after(0.1).alt('t').after(0.1).text("ab");
         z();
         h.after(0.1).text("c").after(0.2).esc();
       }},
      {"file menu",
       [](ScriptedHost& h, auto z) {
         h.after(0.1).fkey(5).after(0.1);
         z();
         h.after(0.1).esc();
       }},
      {"help page",
       [](ScriptedHost& h, auto z) {
         h.after(0.1).fkey(1).after(0.3);
         z();
         h.after(0.1).esc();
       }},
      {"held button",
       [](ScriptedHost& h, auto z) {
         h.after(0.1).move(60, 20).after(0.1).press(60, 20, 2).after(0.1);
         z();
         h.after(0.1).release(60, 20, 2);
       }},
  };
  for (const auto& c : cases) {
    const Outcome without = RunWith([&](ScriptedHost& h) { c.script(h, [] {}); });
    // The same script twice, the second time with the key in the middle, so any difference comes
    // from the key.
    const Outcome with = RunWith([&](ScriptedHost& h) { c.script(h, [&h] { h.key(kCtrlZ); }); });
    EXPECT_EQ(with.drawing, without.drawing) << c.name;
    // Row 5, column 10: the first block of the preparation's stroke. It is the latest step when
    // the key is pressed, so a Ctrl-Z that worked would take it.
    EXPECT_EQ(with.drawing[4 * 80 + 9], (Cell{219, 5})) << c.name;  // the earlier stroke stays
    // With that stroke undone first, Ctrl-Y there brings nothing back either.
    const Outcome redoWithout = RunWith([&](ScriptedHost& h) {
      h.after(0.1).key(kCtrlZ);
      c.script(h, [] {});
    });
    const Outcome redoWith = RunWith([&](ScriptedHost& h) {
      h.after(0.1).key(kCtrlZ);
      c.script(h, [&h] { h.key(kCtrlY); });
    });
    EXPECT_EQ(redoWith.drawing, redoWithout.drawing) << c.name;
    EXPECT_EQ(redoWith.drawing[4 * 80 + 9].ch, ' ') << c.name;
  }
}

// The history on its own: steps as the cells they changed.
class History : public ::testing::Test {
 protected:
  // Text is written to the selected page, which has to be the one the history watches.
  History() { console.SelectPages(kDrawingPage, kDrawingPage); }

  void Write(int row, int column, char ch) {
    console.SetCursor(row, column);
    console.WriteText(std::string(1, ch));
  }
  char At(int row, int column) const {
    return static_cast<char>(console.cellAt(kDrawingPage, row, column).ch);
  }

  ScriptedHost host;
  Console console{host};
  celbox::Drawing drawing;
  DrawingView view{console, drawing, kDrawingPage};
  UndoHistory history{view};
};

TEST_F(History, NestedStepsJoinTheOuterAndEmptyOnesAreNotKept) {
  {
    UndoStep outer(history);
    Write(1, 1, 'a');
    {
      UndoStep inner(history);
      // The last cell of the drawing, so the far corner is covered as well.
      Write(21, 80, 'b');
    }
    // The end of the inner step must not close the outer one.
    EXPECT_TRUE(history.stepOpen());
  }
  { UndoStep nothing(history); }
  {
    UndoStep barOnly(history);
    Write(22, 1, 'c');  // the bottom bar is not the drawing
  }
  // Of the four steps opened only the outer one counts: the inner joined it, one wrote nothing and
  // one wrote only to the bar.
  EXPECT_EQ(history.undoSteps(), 1u);
  EXPECT_TRUE(history.undo());
  EXPECT_EQ(At(1, 1), ' ');
  EXPECT_EQ(At(21, 80), ' ');
  // Undo leaves the bar alone, even though this was written after the step it takes back.
  EXPECT_EQ(At(22, 1), 'c');
  EXPECT_FALSE(history.undo());
  EXPECT_TRUE(history.redo());
  EXPECT_EQ(At(1, 1), 'a');
  EXPECT_EQ(At(21, 80), 'b');
  EXPECT_FALSE(history.redo());
}

TEST_F(History, KeepsTheLatestThousandSteps) {
  const int steps = static_cast<int>(UndoHistory::kStepLimit) + 5;
  for (int i = 0; i < steps; ++i) {
    UndoStep step(history);
    // Step 0 writes row 1, column 1 and step 80 row 2, column 1. The cells repeat after 21 * 80 =
    // 1680 steps; a second 'x' in a cell would change nothing and its step would not be kept, so
    // the limit plus 5 has to stay within that.
    Write(1 + i / 80 % 21, 1 + i % 80, 'x');
  }
  int undone = 0;
  while (history.undo()) ++undone;
  EXPECT_EQ(undone, static_cast<int>(UndoHistory::kStepLimit));
  // The five oldest steps were dropped to make room, so their cells in columns 1 to 5 can no
  // longer be undone. Column 6 belongs to the oldest step still kept.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(At(1, 1 + i), 'x') << i;
  EXPECT_EQ(At(1, 6), ' ');
}

}  // namespace
}  // namespace celbox
