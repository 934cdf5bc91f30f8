// Fill, lines, rectangles, ellipses, flipped blocks and the colour picker, each run from its hot
// key in a whole program over a small drawing loaded from a file.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "program/program.h"
#include "support/page_text.h"
#include "support/scripted_host.h"
#include "support/tool_rig.h"
#include "tools/fill.h"
#include "tools/lines.h"
#include "tools/shape_tools.h"

namespace celbox {
namespace {

using testing::At;
using testing::ScriptedHost;
using testing::TextAt;

std::string Codes(const std::string& utf8) {
  std::string codes;
  EXPECT_TRUE(Utf8ToCp437(utf8, codes)) << utf8;
  return codes;
}

std::string Glyphs(const std::string& codes) {
  std::string text;
  for (char c : codes) text += Cp437Utf8(static_cast<uint8_t>(c));
  return text;
}

// The pointer goes to the cell first, as a real mouse moves before it clicks.
void ClickAt(ScriptedHost& host, int column, int row, int button = 0) {
  host.after(0.1).move(column, row).after(0.1).click(column, row, button);
}

// The palette's character of that code becomes the current one (a click on row 22 or 23).
void ChooseChar(ScriptedHost& host, const std::string& glyph) {
  const int code = static_cast<uint8_t>(Codes(glyph).at(0));
  if (code <= 190) {
    ClickAt(host, code - 127, 22);
  } else {
    ClickAt(host, code - 190, 23);
  }
  host.after(0.1);
}

struct ToolRun {
  ScriptedHost host;
  Program p{host.ports()};
  // Rows 1.. of the drawing from `from` to `to`, as glyphs.
  std::vector<std::string> rows(int top, int bottom, int from, int to) const {
    std::vector<std::string> text;
    for (int row = top; row <= bottom; ++row) text.push_back(Glyphs(TextAt(p, row, from, to)));
    return text;
  }
};

// The drawing of `file` (lines of glyphs) loaded at start-up, then the script.
std::unique_ptr<ToolRun> RunOn(const std::vector<std::string>& file,
                               const std::function<void(ScriptedHost&)>& script) {
  auto run = std::make_unique<ToolRun>();
  std::string bytes;
  for (const std::string& line : file) bytes += Codes(line) + "\r\n";
  run->host.writeFile("PIC.CBX", bytes);
  run->host.after(0.3);  // the file is loaded
  script(run->host);
  run->host.after(0.5).move(70, 18).after(0.1).move(71, 18);
  EXPECT_FALSE(testing::RunScript(run->p, "PIC.CBX").exited);
  return run;
}

const std::vector<std::string> kWalls = {
    "#####",
    "#   # │",
    "#####",
};

TEST(DrawingTools, EachToolDrawsItsShapeCellForCell) {
  const struct {
    const char* name;
    std::vector<std::string> file;
    std::function<void(ScriptedHost&)> script;
    std::vector<std::string> expected;  // rows 1.. from column 1
  } cases[] = {
      {"fill",
       kWalls,
       [](ScriptedHost& h) {
         ChooseChar(h, "▒");
         h.alt('f');
         ClickAt(h, 3, 2);
       },
       {"#####  ", "#▒▒▒# │", "#####  "}},
      {"fill with blanks by the right button",
       kWalls,
       [](ScriptedHost& h) {
         h.alt('f');
         ClickAt(h, 1, 1, 2);
       },
       {"       ", "      │", "       "}},
      {"line across a line",
       kWalls,
       [](ScriptedHost& h) {
         ChooseChar(h, "═");
         h.alt('l');
         ClickAt(h, 9, 2);
         ClickAt(h, 4, 2);
       },
       {"#####    ", "#  ═══╪══", "#####    "}},
      {"slanting line",
       {"", "", ""},
       [](ScriptedHost& h) {
         ChooseChar(h, "█");
         h.alt('l');
         ClickAt(h, 5, 1);
         ClickAt(h, 1, 3);
       },
       {"   ██", " ██  ", "█    "}},
      {"filled rectangle",
       kWalls,
       [](ScriptedHost& h) {
         ChooseChar(h, "▓");
         h.alt('r');
         ClickAt(h, 4, 3);
         ClickAt(h, 2, 2);
       },
       {"#####", "#▓▓▓#", "#▓▓▓#"}},
      {"outlined rectangle: its key pressed again",
       kWalls,
       [](ScriptedHost& h) {
         ChooseChar(h, "─");
         h.alt('r');
         ClickAt(h, 6, 1);
         h.after(0.1).alt('r');
         ClickAt(h, 9, 3);
       },
       {"#####┌──┐", "#   #││ │", "#####└──┘"}},
      {"filled ellipse",
       {"", "", "", "", ""},
       [](ScriptedHost& h) {
         ChooseChar(h, "█");
         h.alt('e');
         ClickAt(h, 1, 1);
         ClickAt(h, 9, 5);
       },
       {"  █████  ", "█████████", "█████████", "█████████", "  █████  "}},
      {"outlined ellipse",
       {"", "", "", "", ""},
       [](ScriptedHost& h) {
         ChooseChar(h, "█");
         h.alt('e');
         ClickAt(h, 1, 1);
         h.after(0.1).alt('e');
         ClickAt(h, 9, 5);
       },
       {"  █████  ", "██     ██", "█       █", "██     ██", "  █████  "}},
      {"copy turned left to right",
       {"(┌▌A<", "/╔▀b>"},
       [](ScriptedHost& h) {
         h.alt('c');
         ClickAt(h, 1, 1);
         ClickAt(h, 5, 2);
         h.after(0.3).text("x");
         ClickAt(h, 7, 1);
       },
       {"(┌▌A< >A▐┐)", "/╔▀b> <b▀╗\\"}},
      {"move turned top to bottom",
       {"(┌▌A<", "/╔▀b>"},
       [](ScriptedHost& h) {
         h.alt('m');
         ClickAt(h, 1, 1);
         ClickAt(h, 5, 2);
         h.after(0.3).text("Y");
         ClickAt(h, 7, 1);
       },
       {"      \\╚▄b>", "      (└▌A<"}},
      {"turned twice both ways",
       {"(┌▌A<", "/╔▀b>"},
       [](ScriptedHost& h) {
         h.alt('c');
         ClickAt(h, 1, 1);
         ClickAt(h, 5, 2);
         h.after(0.3).text("xyyx");
         ClickAt(h, 7, 1);
       },
       {"(┌▌A< (┌▌A<", "/╔▀b> /╔▀b>"}},
  };
  for (const auto& c : cases) {
    const auto run = RunOn(c.file, c.script);
    const int width = static_cast<int>(Codes(c.expected.at(0)).size());
    EXPECT_EQ(run->rows(1, static_cast<int>(c.expected.size()), 1, width), c.expected) << c.name;
    EXPECT_FALSE(run->p.toolRunning) << c.name;
    EXPECT_EQ(TextAt(run->p, 22, 1, 3), "\x80\x81\x82") << c.name << ": the bar is back";
  }
}

TEST(DrawingTools, DrawnCellsTakeTheColourInForceAndEscDrawsNothing) {
  const auto drawn = RunOn(kWalls, [](ScriptedHost& h) {
    ChooseChar(h, "▒");
    h.after(0.1).fkey(1).after(0.2);
    ClickAt(h, 26, 23);  // the block of colour 5 on the help page's bar
    h.after(0.3).alt('f');
    ClickAt(h, 3, 2);
  });
  EXPECT_EQ(At(drawn->p, 2, 3), (Cell{219, 5}));
  EXPECT_EQ(At(drawn->p, 1, 1), (Cell{'#', 15}));

  for (char key : {'f', 'l', 'r', 'e'}) {
    const auto cancelled = RunOn(kWalls, [key](ScriptedHost& h) {
      ChooseChar(h, "▒");
      h.alt(key);
      if (key != 'f') ClickAt(h, 2, 2);  // the first corner
      h.after(0.1).esc();
    });
    EXPECT_EQ(cancelled->rows(1, 3, 1, 7),
              (std::vector<std::string>{"#####  ", "#   # │", "#####  "}))
        << key;
    EXPECT_FALSE(cancelled->p.toolRunning) << key;
  }
}

TEST(DrawingTools, AFillClickOnTheBarFillsNothing) {
  const auto run = RunOn(kWalls, [](ScriptedHost& h) {
    ChooseChar(h, "▒");
    h.alt('f');
    ClickAt(h, 30, 23);
  });
  EXPECT_EQ(run->rows(1, 3, 1, 7), (std::vector<std::string>{"#####  ", "#   # │", "#####  "}));
  EXPECT_EQ(TextAt(run->p, 22, 1, 3), "\x80\x81\x82");
}

// A drawing in colours, as an ANSI file gives it: red on black, a bright green Q, a blinking one.
std::unique_ptr<ToolRun> RunOnColours(const std::function<void(ScriptedHost&)>& script) {
  auto run = std::make_unique<ToolRun>();
  run->host.writeFile("PIC.ANS", "\x1b[0;31mR\x1b[1;32mQ\x1b[0;5;36mZ\x1b[0m\r\n");
  run->host.after(0.3);
  script(run->host);
  run->host.after(0.5).move(70, 18).after(0.1).move(71, 18);
  EXPECT_FALSE(testing::RunScript(run->p, "PIC.ANS").exited);
  return run;
}

TEST(ColourPicker, TheMiddleButtonPicksACellsCharacterAndColour) {
  const struct {
    int column;
    std::string currentChar;
    int currentColor;
  } cases[] = {{1, "R", 4}, {2, "Q", 10}, {3, "Z", 19}, {5, " ", 7}};
  for (const auto& c : cases) {
    const auto run = RunOnColours([&](ScriptedHost& h) {
      ClickAt(h, c.column, 1, 1);
      ClickAt(h, 40, 10);  // painted with what was picked
    });
    EXPECT_EQ(run->p.currentChar, c.currentChar) << c.column;
    EXPECT_EQ(run->p.currentColor, c.currentColor) << c.column;
    EXPECT_EQ(At(run->p, 10, 40).ch, static_cast<uint8_t>(c.currentChar[0])) << c.column;
    EXPECT_EQ(At(run->p, 1, c.column).ch, static_cast<uint8_t>(c.currentChar[0]))
        << "the picked cell is unchanged";
  }
}

TEST(ColourPicker, OffTheDrawingOrInsideAToolItPicksNothing) {
  const auto onBar = RunOnColours([](ScriptedHost& h) {
    ChooseChar(h, "▒");
    ClickAt(h, 10, 22, 1);  // the palette
  });
  EXPECT_EQ(onBar->p.currentChar, Codes("▒"));
  EXPECT_EQ(onBar->p.currentColor, 15);

  const auto inBox = RunOnColours([](ScriptedHost& h) {
    ChooseChar(h, "▒");
    h.alt('b');
    ClickAt(h, 2, 1, 1);  // the middle button while a corner is chosen: ignored, then forgotten
    ClickAt(h, 10, 5);
    ClickAt(h, 12, 7);
  });
  EXPECT_EQ(inBox->p.currentChar, Codes("▒"));
  EXPECT_EQ(At(inBox->p, 5, 10).ch, 177);
}

// A region far taller than the page, beyond it both ways: one step of undo, no recursion.
TEST(FillHandler, FillsTheWholeDrawingBeyondThePageAsOneStep) {
  testing::ToolRig rig(12);
  Program& p = rig.p;
  p.drawing.resize(80, 20000, Cell{' ', 7});
  p.view.moveTo(10000, 1);
  for (int row = 1; row <= p.drawing.rows(); ++row) p.view.put(row, 40, Cell{'#', 7});
  p.history.forget();
  const Drawing before = p.drawing;
  p.currentChar = "\xB1";
  rig.click(10, 5);
  {
    UndoStep step(p.history);
    ASSERT_TRUE(rig.run([&] { FillHandler(p); }));
  }
  for (int row : {1, 10004, 20000}) {
    EXPECT_EQ(p.drawing.at(row, 1), (Cell{177, 12})) << row;
    EXPECT_EQ(p.drawing.at(row, 39), (Cell{177, 12})) << row;
    EXPECT_EQ(p.drawing.at(row, 41), (Cell{' ', 7})) << row;
  }
  EXPECT_EQ(At(p, 5, 10), (Cell{177, 12})) << "the page shows it";
  EXPECT_EQ(p.history.undoSteps(), 1u);
  ASSERT_TRUE(p.history.undo());
  EXPECT_TRUE(p.drawing.sameCells(before));
  EXPECT_EQ(At(p, 5, 10), (Cell{' ', 7}));
}

// A click where the display tells the half of the cell (-1: it does not), with the keys held.
void ClickHalf(ScriptedHost& host, int column, int row, int half, int button = 0,
               uint8_t modifiers = 0) {
  using Kind = MouseEvent::Kind;
  host.after(0.1).event(MouseEvent{Kind::Motion, -1, column, row, half, modifiers});
  host.after(0.1).event(MouseEvent{Kind::Press, button, column, row, half, modifiers});
  host.event(MouseEvent{Kind::Release, button, column, row, half, modifiers});
}

TEST(HalfBlocks, TheButtonsPaintAndClearTheDotUnderThePointer) {
  const struct {
    const char* name;
    std::function<void(ScriptedHost&)> clicks;
    Cell expected;
  } cases[] = {
      {"upper", [](ScriptedHost& h) { ClickHalf(h, 3, 2, 0); }, {223, 15}},
      {"lower", [](ScriptedHost& h) { ClickHalf(h, 3, 2, 1); }, {220, 15}},
      {"both",
       [](ScriptedHost& h) {
         ClickHalf(h, 3, 2, 0);
         ClickHalf(h, 3, 2, 1);
       },
       {219, 15}},
      {"both, then the upper cleared",
       [](ScriptedHost& h) {
         ClickHalf(h, 3, 2, 1);
         ClickHalf(h, 3, 2, 0);
         ClickHalf(h, 3, 2, 0, 2);
       },
       {220, 15}},
      {"cleared to a blank",
       [](ScriptedHost& h) {
         ClickHalf(h, 3, 2, 1);
         ClickHalf(h, 3, 2, 1, 2);
       },
       {' ', 7}},
      {"the half not told: the upper", [](ScriptedHost& h) { ClickHalf(h, 3, 2, -1); }, {223, 15}},
      {"the half not told, Alt held: the lower",
       [](ScriptedHost& h) { ClickHalf(h, 3, 2, -1, 0, shift::kAlt); },
       {220, 15}},
      {"a character's cell becomes dots of its background",
       [](ScriptedHost& h) { ClickHalf(h, 1, 1, 1); },
       {220, 15}},
  };
  for (const auto& c : cases) {
    const auto run = RunOn(kWalls, [&](ScriptedHost& h) {
      h.alt('h');
      c.clicks(h);
    });
    const int column = std::string(c.name).starts_with("a character") ? 1 : 3;
    const int row = column == 1 ? 1 : 2;
    EXPECT_EQ(At(run->p, row, column), c.expected) << c.name;
    EXPECT_TRUE(run->p.halfBlocks) << c.name;
  }
}

TEST(HalfBlocks, AltHAgainPaintsCharactersAndEachDotStrokeIsAStep) {
  const auto run = RunOn(kWalls, [](ScriptedHost& h) {
    ChooseChar(h, "▒");
    h.alt('h');
    ClickHalf(h, 3, 2, 0);
    ClickHalf(h, 4, 2, 1);
    h.after(0.1).alt('h');
    ClickHalf(h, 2, 2, 0);
  });
  EXPECT_FALSE(run->p.halfBlocks);
  EXPECT_EQ(run->rows(2, 2, 1, 5), (std::vector<std::string>{"#▒▀▄#"}));
  ASSERT_TRUE(run->p.history.undo());
  ASSERT_TRUE(run->p.history.undo());
  EXPECT_EQ(run->rows(2, 2, 1, 5), (std::vector<std::string>{"# ▀ #"}));
}

// The page moves (PgDn, the wheel) while the corners of a shape are chosen: the second corner
// lies in a part of the drawing the first one's page did not show.
TEST(DrawingTools, ThePageScrollsBetweenTheTwoCorners) {
  const struct {
    const char* name;
    void (*run)(Program&);
    void (*scroll)(ScriptedHost&);
  } cases[] = {
      {"rectangle, PgDn", RectangleHandler,
       [](ScriptedHost& h) { h.extended(scan::kPgDn).after(0.05); }},
      {"rectangle, PgDn then PgUp again", RectangleHandler,
       [](ScriptedHost& h) {
         h.extended(scan::kPgDn).after(0.05).extended(scan::kPgDn).after(0.05);
         h.extended(scan::kPgUp).after(0.05);
       }},
      {"line, the wheel", LineHandler,
       [](ScriptedHost& h) {
         for (int step = 0; step < 7; ++step) {
           h.event(MouseEvent{MouseEvent::Kind::Wheel, MouseEvent::kWheelDown, 30, 10}).after(0.05);
         }
       }},
  };
  for (const auto& c : cases) {
    testing::ToolRig rig(12);
    Program& p = rig.p;
    p.drawing.resize(80, 100, Cell{' ', 7});
    p.view.fit();
    p.currentChar = "#";
    rig.click(10, 5);
    c.scroll(rig.host);
    rig.click(10, 6);  // drawing row 27 once the page shows rows 22..42
    {
      UndoStep step(p.history);
      ASSERT_TRUE(rig.run([&] { c.run(p); })) << c.name;
    }
    EXPECT_EQ(p.view.top(), 22) << c.name;
    for (int row : {5, 21, 22, 27}) EXPECT_EQ(p.drawing.at(row, 10), (Cell{'#', 12})) << row;
    EXPECT_EQ(p.drawing.at(28, 10), (Cell{' ', 7})) << c.name;
    EXPECT_EQ(p.drawing.at(4, 10), (Cell{' ', 7})) << c.name;
    EXPECT_EQ(At(p, 6, 10), (Cell{'#', 12})) << c.name << ": the page shows it";
  }
}

// The first corner below the page the second is clicked on: nothing is cut, only a corner
// clicked on the bottom bar cuts a shape.
TEST(DrawingTools, AFirstCornerBelowTheLastPageCutsNothing) {
  for (void (*run)(Program&) : {RectangleHandler, LineHandler}) {
    testing::ToolRig rig(12);
    Program& p = rig.p;
    p.drawing.resize(80, 100, Cell{' ', 7});
    p.view.fit();
    p.currentChar = "#";
    rig.host.after(0.1).extended(scan::kPgDn).after(0.05);
    rig.click(10, 10);  // drawing row 31
    rig.host.extended(scan::kPgUp).after(0.05);
    rig.click(10, 5);  // drawing row 5
    ASSERT_TRUE(rig.run([&] { run(p); }));
    EXPECT_EQ(p.view.top(), 1);
    for (int row : {5, 21, 22, 31}) EXPECT_EQ(p.drawing.at(row, 10), (Cell{'#', 12})) << row;
    EXPECT_EQ(p.drawing.at(32, 10), (Cell{' ', 7}));
  }
}

// The fill's cell is chosen on the page as it stands after a move.
TEST(FillHandler, ThePageScrollsBeforeTheClick) {
  testing::ToolRig rig(12);
  Program& p = rig.p;
  p.drawing.resize(80, 100, Cell{' ', 7});
  p.view.fit();
  p.view.put(60, 5, Cell{'x', 7});
  p.currentChar = "o";
  rig.host.after(0.1).extended(scan::kPgDn).after(0.05).extended(scan::kPgDn).after(0.05);
  rig.click(5, 60 - 42);  // the x, on the page that shows rows 43..63
  ASSERT_TRUE(rig.run([&] { FillHandler(p); }));
  EXPECT_EQ(p.drawing.at(60, 5), (Cell{'o', 12}));
  EXPECT_EQ(p.drawing.at(1, 1), (Cell{' ', 7}));
}

}  // namespace
}  // namespace celbox
