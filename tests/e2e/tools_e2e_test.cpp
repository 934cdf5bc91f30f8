#include <gtest/gtest.h>

#include <array>
#include <string>

#include "support/pty_terminal.h"

namespace celbox {
namespace {

using testing::PtyTerminal;

// One expected cell of the drawing: its glyph and foreground, on background 0.
struct Expected {
  char32_t glyph = U' ';
  int foreground = -1;  // -1: a blank, any colour
};
using Picture = std::array<std::array<Expected, 80>, 21>;

// A double-line box of the sample chooser's style, in colour 15, with its top-left at (row,
// column).
void PutDoubleBox(Picture& picture, int top, int left, int bottom, int right) {
  auto put = [&](int row, int column, char32_t glyph) {
    picture[row - 1][column - 1] = {glyph, 15};
  };
  for (int column = left + 1; column < right; ++column) {
    put(top, column, U'\u2550');
    put(bottom, column, U'\u2550');
  }
  for (int row = top + 1; row < bottom; ++row) {
    put(row, left, U'\u2551');
    put(row, right, U'\u2551');
  }
  put(top, left, U'\u2554');
  put(top, right, U'\u2557');
  put(bottom, left, U'\u255A');
  put(bottom, right, U'\u255D');
}

// The palette is back on rows 22 and 23, so no prompt is left on them.
bool BarIsBack(PtyTerminal& term) {
  return term.waitForText(22, 1, "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ") &&
         term.waitForText(23, 1, "┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀");
}

// A click once the pointer has been seen on that cell.
void ClickAt(PtyTerminal& term, int column, int row) {
  term.move(column, row);
  term.settle();
  term.click(column, row);
}

// The two corners of the tool just started, each once its prompt stands on row 22.
::testing::AssertionResult ChooseCorners(PtyTerminal& term, int column1, int row1, int column2,
                                         int row2) {
  const struct {
    const char* prompt;
    int column, row;
  } corners[] = {{"choose FIRST cornor", column1, row1}, {"choose SECOND cornor", column2, row2}};
  for (const auto& corner : corners) {
    if (!term.waitForText(22, 23, corner.prompt)) {
      return ::testing::AssertionFailure() << "no \"" << corner.prompt << "\"\n"
                                           << term.screenText();
    }
    ClickAt(term, corner.column, corner.row);
  }
  return ::testing::AssertionSuccess();
}

TEST(ToolsEndToEnd, BoxFromTheHelpPageCopiedAndWrittenInto) {
  PtyTerminal term;
  ASSERT_TRUE(term.started());
  ASSERT_TRUE(term.waitForText(24, 1, "MOUSE: L=draw R=erase"));
  term.fkey(10);  // a blank drawing, without the start-up banner
  term.settle();

  term.fkey(1);
  ASSERT_TRUE(term.waitForText(1, 9, "..........  H E L P  ..........")) << term.screenText();
  ClickAt(term, 20, 19);  // the double-line corner
  ASSERT_TRUE(term.waitForText(24, 1, "MOUSE: L=draw R=erase")) << term.screenText();

  term.alt('b');
  ASSERT_TRUE(ChooseCorners(term, 5, 3, 15, 7));
  ASSERT_TRUE(BarIsBack(term)) << term.screenText();

  term.alt('c');
  ASSERT_TRUE(ChooseCorners(term, 5, 3, 15, 7));
  ASSERT_TRUE(term.waitForText(22, 20, "choose TOP LEFT corner to paste to")) << term.screenText();
  ClickAt(term, 30, 10);
  ASSERT_TRUE(BarIsBack(term)) << term.screenText();

  term.move(32, 12);
  term.settle();
  term.alt('t');
  ASSERT_TRUE(term.waitForText(23, 23, "Enter Text Now (esc=done)")) << term.screenText();
  term.text("Hi");
  term.settle();
  term.esc();
  ASSERT_TRUE(BarIsBack(term)) << term.screenText();
  term.move(80, 1);  // the pointer's inverted cell out of the way
  term.settle(200);

  Picture picture{};
  PutDoubleBox(picture, 3, 5, 7, 15);
  PutDoubleBox(picture, 10, 30, 14, 40);
  picture[12 - 1][32 - 1] = {U'H', 15};
  picture[12 - 1][33 - 1] = {U'i', 15};
  for (int row = 1; row <= 21; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (row == 1 && column == 80) continue;
      const Expected& want = picture[row - 1][column - 1];
      char32_t glyph = term.codepoint(row, column);
      if (glyph == 0) glyph = U' ';
      EXPECT_EQ(glyph, want.glyph) << "row " << row << ", column " << column << "\n"
                                   << term.screenText();
      if (want.foreground >= 0) {
        EXPECT_EQ(term.foreground(row, column), want.foreground) << row << "," << column;
      }
      EXPECT_EQ(term.background(row, column), 0) << row << "," << column;
      if (::testing::Test::HasFailure()) return;
    }
  }

  term.esc();
  ASSERT_TRUE(term.waitForText(24, 29, "Okay to Exit?")) << term.screenText();
  term.text("y");
  EXPECT_EQ(term.waitExit(10), 0);
}

}  // namespace
}  // namespace celbox
