// The page over a drawing larger than it: the wheel and the page keys move it, a stroke paints
// the drawing cell under the pointer, the status line counts drawing cells, and the end of the
// status line says where the page stands. A drawing of the page's size keeps its screens.
#include "screen/page_scroll.h"

#include <gtest/gtest.h>

#include <string>

#include "program/program.h"
#include "support/page_text.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::TextAt;

// A text file of `rows` lines, each its own number.
std::string NumberedLines(int rows) {
  std::string text;
  for (int row = 1; row <= rows; ++row) text += "row " + std::to_string(row) + "\r\n";
  return text;
}

MouseEvent Wheel(int direction) {
  return MouseEvent{MouseEvent::Kind::Wheel, direction, 40, 10};
}

TEST(PageScroll, KeysAndTheWheelMoveThePageAndStrokesPaintTheCellUnderThePointer) {
  testing::ScriptedHost host;
  Program p{host.ports()};
  host.writeFile("TALL.CBX", NumberedLines(404));
  struct Step {
    const char* what;
    std::function<void(testing::ScriptedHost&)> input;
    int top;
  };
  const Step steps[] = {
      {"PgDn", [](auto& h) { h.extended(scan::kPgDn); }, 22},
      {"two steps of the wheel down", [](auto& h) { h.event(Wheel(1)).event(Wheel(1)); }, 28},
      {"the wheel up", [](auto& h) { h.event(Wheel(0)); }, 25},
      {"PgUp", [](auto& h) { h.extended(scan::kPgUp); }, 4},
      {"PgUp past the top", [](auto& h) { h.extended(scan::kPgUp); }, 1},
      {"Ctrl-End", [](auto& h) { h.extended(scan::kEnd, shift::kCtrl); }, 384},
      {"PgDn past the end", [](auto& h) { h.extended(scan::kPgDn); }, 384},
      {"Ctrl-Home", [](auto& h) { h.extended(scan::kHome, shift::kCtrl); }, 1},
  };
  host.after(0.2).move(40, 10);
  for (const Step& step : steps) {
    host.after(0.1);
    step.input(host);
  }
  host.after(0.1).extended(scan::kPgDn).after(0.1).click(1, 21, 2).after(0.2);
  ASSERT_FALSE(testing::RunScript(p, "TALL.CBX").exited);
  EXPECT_EQ(p.view.top(), 22);
  EXPECT_EQ(p.drawing.rows(), 404) << "scrolling never grows the drawing";
  EXPECT_EQ(p.drawing.at(42, 1).ch, ' ') << "the right button erased drawing row 42";
  EXPECT_EQ(TextAt(p, 1, 1, 6), "row 22");
  EXPECT_EQ(TextAt(p, 24, 54), " rows 22-42 of 404         ") << "no letter of the legend left";
  EXPECT_NE(TextAt(p, 24, 41, 54).find("42"), std::string::npos) << TextAt(p, 24);

}

// Text mode types on the drawing's rows: at the page's last row Enter and Down move the page,
// so the text goes on below it; Up at the first row moves it back.
TEST(PageScroll, TextModeTakesThePageAlong) {
  testing::ScriptedHost host;
  Program p{host.ports()};
  host.writeFile("TALL.CBX", NumberedLines(404));
  host.after(0.2).move(10, 21).after(0.1).alt('t').after(0.1).text("a").enter().text("b");
  host.enter().text("c").extended(scan::kUp).extended(scan::kUp).extended(scan::kUp);
  host.text("d").after(0.1).esc().after(0.3).move(11, 5);
  ASSERT_FALSE(testing::RunScript(p, "TALL.CBX").exited);
  EXPECT_EQ(p.drawing.at(21, 10).ch, 'a');
  EXPECT_EQ(p.drawing.at(22, 10).ch, 'b');
  EXPECT_EQ(p.drawing.at(23, 10).ch, 'c');
  EXPECT_EQ(p.drawing.at(20, 11).ch, 'd');
  EXPECT_EQ(p.view.top(), 3);
}

// The corners of a box and of a block may lie in different views, the block may be taller than
// the page, and its paste may go anywhere in the drawing; one undo takes each back.
TEST(PageScroll, CornersInDifferentViewsAndAPasteAnywhere) {
  testing::ScriptedHost host;
  Program p{host.ports()};
  host.writeFile("TALL.CBX", NumberedLines(404));
  host.after(0.2).move(5, 3).after(0.1).alt('b').after(0.1).click(5, 3).after(0.1);
  host.extended(scan::kPgDn).after(0.1).click(20, 10).after(0.5);  // drawing row 31
  host.move(40, 10).after(0.1).alt('c').after(0.1).click(1, 1).after(0.1);  // row 22, the top
  host.extended(scan::kPgDn).after(0.1).click(10, 5).after(0.5);  // drawing row 47
  host.extended(scan::kEnd, shift::kCtrl).after(0.1).click(1, 1).after(0.5).move(40, 12);
  ASSERT_FALSE(testing::RunScript(p, "TALL.CBX").exited);
  EXPECT_EQ(p.drawing.at(3, 5).ch, 218);
  EXPECT_EQ(p.drawing.at(31, 20).ch, 217);
  EXPECT_EQ(p.drawing.at(15, 5).ch, 179) << "a side of the box the page did not show";
  EXPECT_EQ(p.drawing.at(3, 12).ch, 196);
  auto text = [&p](int row, int from, int to) {
    std::string line;
    for (int column = from; column <= to; ++column) line += static_cast<char>(p.drawing.at(row, column).ch);
    return line;
  };
  EXPECT_EQ(p.view.top(), 384);
  EXPECT_EQ(text(384, 1, 6), "row \xB3" "2") << "drawing row 22, the box's side in it";
  EXPECT_EQ(text(404, 1, 6), "row 42") << "the paste goes on below the page, to the end";
  EXPECT_EQ(text(400, 1, 6), "row 38");
  EXPECT_EQ(p.drawing.rows(), 404);

  EXPECT_TRUE(p.history.undo());
  EXPECT_EQ(text(404, 1, 7), "row 404");
  EXPECT_EQ(text(390, 1, 7), "row 390");
  EXPECT_TRUE(p.history.undo());
  EXPECT_EQ(text(15, 1, 6), "row 15");
}

// Typed past the page's last column of a wider drawing, the text goes on in the next columns.
TEST(PageScroll, TextModeTypesOnPastTheLastColumn) {
  testing::ScriptedHost host;
  Program p{host.ports()};
  host.writeFile("WIDE.CBX", std::string(150, '.') + "\r\n");
  host.after(0.2).move(78, 1).after(0.1).alt('t').after(0.1).text("abcde").after(0.1).esc().after(0.3);
  host.move(40, 5);
  ASSERT_FALSE(testing::RunScript(p, "WIDE.CBX").exited);
  std::string typed;
  for (int column = 78; column <= 82; ++column) typed += static_cast<char>(p.drawing.at(1, column).ch);
  EXPECT_EQ(typed, "abcde");
  EXPECT_EQ(p.drawing.at(2, 1).ch, ' ');
  EXPECT_EQ(p.view.left(), 4);
}

// Ctrl-PgDn and Ctrl-PgUp move a page right and left over a wider drawing, and Shift with the
// wheel eight columns.
TEST(PageScroll, APageRightAndLeft) {
  testing::ScriptedHost host;
  Program p{host.ports()};
  host.writeFile("WIDE.CBX", std::string(300, '.') + "\r\n");
  host.after(0.2).move(40, 10).after(0.1).extended(scan::kPgDn, shift::kCtrl).after(0.1);
  host.extended(scan::kPgDn, shift::kCtrl).after(0.1).event(Wheel(MouseEvent::kWheelLeft));
  host.after(0.1).extended(scan::kPgUp, shift::kCtrl).after(0.2).move(41, 10);
  ASSERT_FALSE(testing::RunScript(p, "WIDE.CBX").exited);
  EXPECT_EQ(p.view.left(), 153 - 80);
  EXPECT_EQ(p.drawing.columns(), 300);
}

// With a drawing of the page's size the keys and the wheel change nothing on the screen.
TEST(PageScroll, ADrawingOfThePagesSizeKeepsItsScreen) {
  testing::ScriptedHost still, scrolled;
  Program a{still.ports()}, b{scrolled.ports()};
  for (auto* host : {&still, &scrolled}) {
    host->writeFile("PIC.CBX", NumberedLines(21));
    host->after(0.2).move(40, 10);
  }
  scrolled.after(0.1).extended(scan::kPgDn).event(Wheel(1)).event(Wheel(3));
  scrolled.extended(scan::kEnd, shift::kCtrl);
  still.after(0.1);
  for (auto* host : {&still, &scrolled}) host->after(0.2).move(41, 10);
  ASSERT_FALSE(testing::RunScript(a, "PIC.CBX").exited);
  ASSERT_FALSE(testing::RunScript(b, "PIC.CBX").exited);
  EXPECT_EQ(b.view.top(), 1);
  EXPECT_EQ(still.lastFrame(), scrolled.lastFrame());
  EXPECT_EQ(TextAt(b, 24, 49), "F5file F9refresh F10cls ESC=exit");
}

}  // namespace
}  // namespace celbox
