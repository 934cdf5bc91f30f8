// Undo and redo through a real terminal: the keys as a legacy terminal sends them (control bytes)
// and in the kitty keyboard protocol's form.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_terminal.h"

namespace celbox::testing {
namespace {

TEST(UndoE2e, CtrlZTakesAPaintedCellAwayAndRedoBringsItBack) {
  const struct {
    const char* name;
    bool kitty;
    std::string undo, redo;
  } terminals[] = {
      {"legacy", false, "\x1a", "\x19"},
      {"kitty", true, "\x1b[122;5u", "\x1b[122;6u"},  // Ctrl-Z, Ctrl-Shift-Z
  };
  for (const auto& terminal : terminals) {
    PtyOptions options;
    options.answerKittyQuery = terminal.kitty;
    PtyTerminal t(options);
    ASSERT_TRUE(t.started()) << terminal.name;
    ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << terminal.name << "\n" << t.screenText();

    t.move(50, 22);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii177")) << terminal.name;
    t.click(50, 22);
    t.move(10, 5);
    ASSERT_TRUE(t.waitForText(24, 41, " 10   5 ")) << terminal.name << "\n" << t.screenText();
    t.click(10, 5);
    t.move(40, 10);
    auto painted = [&] { return t.codepoint(5, 10) == U'\u2592'; };
    ASSERT_TRUE(t.waitFor(painted)) << terminal.name << "\n" << t.screenText();

    t.send(terminal.undo);
    ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, 10) == U' '; })) << terminal.name << "\n"
                                                                       << t.screenText();
    t.send(terminal.redo);
    ASSERT_TRUE(t.waitFor(painted)) << terminal.name << "\n" << t.screenText();
    EXPECT_EQ(t.foreground(5, 10), 15) << terminal.name;
  }
}

// A held Ctrl-Z's repeats over a slow link come in one read: each is a step of its own.
TEST(UndoE2e, SeveralCtrlZInOneReadUndoAStepEach) {
  PtyTerminal t;
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  t.move(50, 22);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii177")) << t.screenText();
  t.click(50, 22);
  for (int column : {10, 12, 14}) {
    t.move(column, 5);
    ASSERT_TRUE(t.waitForText(24, 41, " " + std::to_string(column) + "   5 ")) << t.screenText();
    t.click(column, 5);
    ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, column) == U'\u2592'; })) << t.screenText();
  }
  t.move(40, 10);
  t.send("\x1a\x1a");
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, 12) == U' '; })) << t.screenText();
  EXPECT_EQ(t.codepoint(5, 14), U' ');
  t.settle();
  EXPECT_EQ(t.codepoint(5, 10), U'\u2592') << "two steps, not three";
}

}  // namespace
}  // namespace celbox::testing
