#include "control/exit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "program/program.h"
#include "control/startup.h"
#include "support/page_text.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::TextAt;

constexpr const char* kPrompt = "      Okay to Exit?      ";

class ExitPrompt : public ::testing::Test {
 protected:
  testing::RunResult Run() { return testing::RunScript(p); }
  testing::ScriptedHost host;
  Program p{host.ports()};
};

TEST(TypeAhead, KeysTypedWhileDrawingAnswerNoQuestionButKeysAfterTheHotKeyDo) {
  {
    testing::ScriptedHost host;
    Program p{host.ports()};
    host.after(0.1).text("y").after(0.1).esc().after(0.2);
    EXPECT_FALSE(testing::RunScript(p).exited);
    EXPECT_EQ(TextAt(p, 24, 23, 47), kPrompt);
  }
  {
    testing::ScriptedHost host;
    Program p{host.ports()};
    host.after(0.1).text("s").after(0.1).fkey(5).after(0.2);
    EXPECT_FALSE(testing::RunScript(p).exited);
    EXPECT_EQ(TextAt(p, 24, 23, 47), "Save, Retrieve or Print? ");
    EXPECT_TRUE(p.toolRunning);
  }
  {
    testing::ScriptedHost host;
    Program p{host.ports()};
    host.after(0.1).fkey(5).text("sPIC").enter().after(2);  // typed faster than the menu opens
    EXPECT_FALSE(testing::RunScript(p).exited);
    EXPECT_TRUE(host.fileExists("PIC.CBX"));
  }
}

TEST(ClickInADialog, PaintsNothingWhenTheDrawingGoesOn) {
  testing::ScriptedHost host;
  Program p{host.ports()};
  host.after(0.1).move(50, 22).after(0.1).click(50, 22).after(0.1).move(40, 15);
  host.after(0.1).esc().after(0.1).move(10, 5).after(0.1).click(10, 5);
  host.after(0.1).move(20, 8).after(0.1).text("n").after(0.3).move(21, 8).after(0.1);
  EXPECT_FALSE(testing::RunScript(p).exited);
  EXPECT_EQ(p.currentChar, "\xB1");
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 5, 10).ch, ' ');
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 8, 20).ch, ' ');
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 8, 21).ch, ' ');
}

TEST_F(ExitPrompt, OnlyLowerCaseAnswersCount) {
  host.after(0.1).esc().after(0.1).text("YNx\r");
  ASSERT_FALSE(Run().exited);
  EXPECT_EQ(TextAt(p, 24, 23, 47), kPrompt);
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 24, 23).attr, 15);
}

TEST_F(ExitPrompt, NoRedrawsTheBarAndDrawingGoesOn) {
  host.after(0.1).esc().after(0.1).text("n").after(0.1).move(5, 12).after(0.1).move(5, 12);
  ASSERT_FALSE(Run().exited);
  EXPECT_EQ(TextAt(p, 24, 1, 21), "MOUSE: L=draw R=erase");
  EXPECT_EQ(TextAt(p, 24, 23, 27), "ascii");  // the status line is back in place of the prompt
  EXPECT_EQ(p.pointerRow, 12);
}

TEST_F(ExitPrompt, YesShowsTheFarewellForFourSecondsAndEndsWithStatusZero) {
  host.after(0.1).esc().after(0.1).text("n").after(0.1).esc().after(0.1).text("y");
  testing::RunResult result = Run();
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
  EXPECT_GE(host.now(), 0.4 + 4.0);
  EXPECT_TRUE(host.restored());
  EXPECT_FALSE(host.keptLastFrame());
  for (auto [row, column] : {std::pair{13, 16}, {14, 16}, {16, 15}, {17, 15}}) {
    std::string line = TextAt(p, row, column, 80);
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_FALSE(line.empty()) << row;
    EXPECT_LE(line.size(), 54u) << row;
    EXPECT_EQ(p.console.cellAt(kDrawingPage, row, column).attr, 9) << row;
    EXPECT_EQ(TextAt(p, row, 1, column - 1), std::string(column - 1, ' ')) << row;
  }
  EXPECT_EQ(TextAt(p, 22, 1, 80), std::string(80, ' '));  // the screen was cleared
}

TEST_F(ExitPrompt, EscAtThePromptIsRememberedAndAsksAgainAfterNo) {
  host.after(0.1).esc().after(0.1).esc().after(0.1).text("n").after(0.1).text("y");
  testing::RunResult result = Run();
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 0);
}

TEST_F(ExitPrompt, EscDuringAToolOnlyEndsTheTool) {
  int toolRuns = 0;
  p.hotKeys.BindKey(30, [&] {  // F11: a tool that waits until it is cancelled
    ++toolRuns;
    p.toolRunning = true;
    while (p.toolRunning) p.console.Delay(0.01);
  });
  p.hotKeys.KeyOn(30);
  host.after(0.1).fkey(11).after(0.1).esc().after(0.1).move(5, 12);
  ASSERT_FALSE(Run().exited);
  EXPECT_EQ(toolRuns, 1);
  EXPECT_FALSE(p.toolRunning);
  EXPECT_EQ(TextAt(p, 24, 23, 27), "ascii");  // no prompt

  testing::ScriptedHost again;
  Program q(again.ports());
  again.after(0.1).esc().after(0.1).text("n").after(0.1).esc();  // a finished tool: Esc asks
  ASSERT_FALSE(testing::RunScript(q).exited);
  EXPECT_EQ(TextAt(q, 24, 23, 47), kPrompt);
}

KeyEvent LockKey(uint8_t scanCode, uint8_t modifiers = 0) {
  KeyEvent k;
  k.scan = scanCode;
  k.modifiers = modifiers;
  return k;
}

TEST_F(ExitPrompt, LockKeysAloneChangeNothingButWithShiftCapsLockSwitches) {
  host.after(0.1).key(LockKey(scan::kCapsLock)).key(LockKey(scan::kNumLock));
  host.key(LockKey(scan::kScrollLock)).after(0.1).move(5, 5);
  ASSERT_FALSE(Run().exited);
  EXPECT_EQ(p.console.ShiftStateByte() & 0x70, 0);

  testing::ScriptedHost shifted;
  Program q(shifted.ports());
  shifted.after(0.1).key(LockKey(scan::kCapsLock, 0x02)).after(0.1).alt('b').after(0.1).move(5, 5);
  ASSERT_FALSE(testing::RunScript(q).exited);
  EXPECT_NE(q.console.ShiftStateByte() & 0x40, 0);
  EXPECT_EQ(q.console.PollKey(), std::string("\0\x30", 2));  // Alt-B reaches key reading
}

TEST_F(ExitPrompt, AltTTypesAtThePointerAndEndsWithCapsLockOff) {
  host.after(0.1).move(10, 5).after(0.1).alt('t').after(0.1).text("Hi");
  host.key(LockKey(scan::kCapsLock)).after(0.1).esc().after(0.5).move(10, 5);
  ASSERT_FALSE(Run().exited);
  EXPECT_EQ(TextAt(p, 5, 10, 11), "Hi");
  EXPECT_FALSE(p.toolRunning);
  EXPECT_FALSE(p.leftDown);
  EXPECT_EQ(p.console.ShiftStateByte() & 0x40, 0);
  EXPECT_FALSE(p.console.cursorShown());
  EXPECT_EQ(p.hotKeys.state(binding::kCapsLock), HotKeyTable::State::On);
  EXPECT_EQ(p.hotKeys.state(binding::kAltT), HotKeyTable::State::On);
  EXPECT_EQ(TextAt(p, 24, 1, 21), "MOUSE: L=draw R=erase");
}

class RecordingStream : public FileStream {
 public:
  explicit RecordingStream(bool& closed) : closed_(closed) {}
  bool isDevice() const override { return false; }
  void write(std::string_view) override {}
  std::size_t read(char*, std::size_t) override { return 0; }
  void close() override { closed_ = true; }

 private:
  bool& closed_;
};

TEST(ExitProgramEnd, ClosesTheChannelRestoresAndTakesNoMoreKeys) {
  testing::ScriptedHost host;
  Program p(host.ports());
  SetUpHotKeys(p);
  p.mouseChecked = true;
  p.console.SelectPages(kDrawingPage, kDrawingPage);
  bool closed = false;
  p.channel = std::make_unique<RecordingStream>(closed);
  try {
    ExitProgram(p, 3);
    FAIL() << "ExitProgram returned";
  } catch (const ProgramExit& end) {
    EXPECT_EQ(end.status, 3);
  }
  EXPECT_TRUE(closed);
  EXPECT_EQ(p.channel, nullptr);
  EXPECT_TRUE(host.restored());
  EXPECT_FALSE(host.keptLastFrame());

  host.fkey(1);  // F1 is no hot key any more: key reading sees it
  EXPECT_EQ(p.console.PollKey(), std::string("\0\x3B", 2));
}

}  // namespace
}  // namespace celbox
