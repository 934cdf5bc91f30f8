// The program in a real pseudo-terminal: the pointer and the status line follow the mouse, a
// palette pick, painting by dragging, erasing, and the terminal given back at the end.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "support/pty_terminal.h"

namespace celbox::testing {
namespace {

constexpr const char* kMediumShade = "\xE2\x96\x92";  // code 177, row 22 column 50 of the palette

bool EndsWith(const std::string& s, std::string_view tail) {
  return s.ends_with(tail);
}

// The last occurrence of `on` lies before the last occurrence of `off`.
bool SwitchedOff(const std::string& output, std::string_view on, std::string_view off) {
  std::size_t lastOn = output.rfind(on);
  std::size_t lastOff = output.rfind(off);
  return lastOff != std::string::npos && (lastOn == std::string::npos || lastOn < lastOff);
}

// The pointer's cell as the status line shows it once a character is picked: " ## " twice.
std::string CellField(int column, int row) {
  char text[16];
  std::snprintf(text, sizeof text, " %2d  %2d ", column, row);
  return text;
}

// Holds `button` from one cell of `row` to another, each step waited for on the status line, so
// a slow machine skips no cell.
void DragAlongRow(PtyTerminal& t, int row, int from, int to, int button) {
  t.move(from, row);
  ASSERT_TRUE(t.waitForText(24, 41, CellField(from, row))) << t.screenText();
  t.press(from, row, button);
  for (int column = from + 1; column <= to; ++column) {
    t.move(column, row, button);
    ASSERT_TRUE(t.waitForText(24, 41, CellField(column, row))) << t.screenText();
  }
  t.pump(30);
  t.release(to, row, button);
}

TEST(DrawingE2e, PointerStatusLinePaletteDrawEraseAndRestore) {
  PtyTerminal t;
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();

  // The pointer: an inverted cell that the status line follows.
  t.move(10, 5);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  10   5 ")) << t.screenText();
  EXPECT_EQ(t.background(5, 10), 7);  // a blank: its foreground cannot be seen
  EXPECT_EQ(t.background(5, 11), 0) << "only the pointer's cell is inverted";

  // A palette pick on row 22 with the left button.
  t.move(50, 22);
  ASSERT_TRUE(t.waitForText(24, 23, std::string("ascii177 = ") + kMediumShade));
  t.click(50, 22);
  ASSERT_TRUE(t.waitForText(
      24, 23, std::string("ascii177 = ") + kMediumShade + "  \"" + kMediumShade + "\"  50  22 "))
      << t.screenText();

  // Painting by dragging through the drawing, in white.
  DragAlongRow(t, 5, 10, 20, 0);
  t.move(40, 10);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii 32")) << t.screenText();
  for (int column = 10; column <= 20; ++column) {
    EXPECT_EQ(t.codepoint(5, column), U'\u2592') << "column " << column;
    EXPECT_EQ(t.foreground(5, column), 15) << "column " << column;
    EXPECT_EQ(t.background(5, column), 0) << "column " << column;
  }

  // Erasing with the right button.
  DragAlongRow(t, 5, 12, 15, 2);
  t.move(40, 10);
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, 15) == U' '; })) << t.screenText();
  for (int column = 12; column <= 15; ++column) EXPECT_EQ(t.codepoint(5, column), U' ');
  EXPECT_EQ(t.codepoint(5, 11), U'\u2592');
  EXPECT_EQ(t.codepoint(5, 16), U'\u2592');

  // SIGTERM: the terminal is given back, then the process ends by the signal. Only the line
  // that names the rescue file comes after it.
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
  const std::string& out = t.output();
  EXPECT_TRUE(EndsWith(out, "\x1b[?1049lcelbox: the unsaved drawing was written to RESCUE.CBX\r\n"))
      << "the alternate screen is left last";
  EXPECT_TRUE(SwitchedOff(out, "\x1b[?1000h", "\x1b[?1000l"));
  EXPECT_TRUE(SwitchedOff(out, "\x1b[?1003h", "\x1b[?1003l"));
  EXPECT_TRUE(SwitchedOff(out, "\x1b[?1006h", "\x1b[?1006l"));
  EXPECT_TRUE(SwitchedOff(out, "\x1b[?2004h", "\x1b[?2004l"));
  EXPECT_TRUE(SwitchedOff(out, "\x1b[?25l", "\x1b[?25h"));
  EXPECT_TRUE(SwitchedOff(out, "\x1b[?7l", "\x1b[?7h"));
}

// TERM unset, dumb, or the Linux console (whose terminfo entry has kmous, for a mouse protocol
// of its own): the program's own message, a key ends it, and once the terminal is back a line
// names TERM and the override.
TEST(DrawingE2e, WithoutAMouseTheMessageStaysAndAKeyEndsTheProgram) {
  for (const char* term : {"dumb", "linux", ""}) {
    SCOPED_TRACE(term);
    PtyOptions options;
    options.term = term;
    PtyTerminal t(options);
    ASSERT_TRUE(t.started());
    auto shows = [&](std::string_view text) {
      return t.screenText().find(text) != std::string::npos;
    };
    ASSERT_TRUE(t.waitFor([&] { return shows(" Sorry, but CelBox requires a mouse to run."); }))
        << t.screenText();
    EXPECT_TRUE(shows(" Any Key to Exit"));
    t.settle(100);
    EXPECT_FALSE(t.exited()) << "it waits for a key";
    t.text("x");
    std::optional<int> status = t.waitExit(5);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
    // Back on the normal screen, the message is still there to read, and the way round it.
    EXPECT_TRUE(shows(" Sorry, but CelBox requires a mouse to run.")) << t.screenText();
    EXPECT_TRUE(SwitchedOff(t.output(), "\x1b[?1049h", "\x1b[?1049l"));
    std::string notice = *term ? "celbox: TERM=" + std::string(term) : "celbox: TERM is not set";
    EXPECT_GT(t.output().rfind(notice), t.output().rfind("\x1b[?1049l")) << t.screenText();
    EXPECT_TRUE(shows("CELBOX_MOUSE=1 celbox")) << t.screenText();
  }
  PtyOptions forced;  // the user knows better
  forced.term = "dumb";
  forced.environment = {"CELBOX_MOUSE=1"};
  PtyTerminal t(forced);
  EXPECT_TRUE(t.waitForText(24, 1, "MOUSE: L=draw R=erase")) << t.screenText();
}

}  // namespace
}  // namespace celbox::testing
