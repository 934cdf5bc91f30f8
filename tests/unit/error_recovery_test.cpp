#include "control/error_recovery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "control/startup.h"
#include "program/program.h"
#include "support/page_text.h"
#include "support/scripted_host.h"

namespace celbox {
namespace {

using testing::At;
using testing::TextAt;

constexpr int kF4 = 4, kF11 = 30, kF12 = 31;

// Keeps every frame shown, and can make the host fail while the program polls it.
class RecordingHost : public testing::ScriptedHost {
 public:
  void present(const Frame& frame) override {
    ScriptedHost::present(frame);
    frames.push_back(frame);
  }
  void pollInput(std::vector<InputEvent>& out, int waitMs) override {
    if (beforePoll) beforePoll();
    ScriptedHost::pollInput(out, waitMs);
  }
  // A frame that showed `text` at (row, column) in `attribute`.
  bool showed(int row, int column, const std::string& text, int attribute) const {
    for (const Frame& frame : frames) {
      bool all = true;
      for (std::size_t i = 0; i < text.size() && all; ++i) {
        const Cell& cell = frame.cells[row - 1][column - 1 + i];
        all = cell.ch == static_cast<uint8_t>(text[i]) && cell.attr == attribute;
      }
      if (all) return true;
    }
    return false;
  }

  std::vector<Frame> frames;
  std::function<void()> beforePoll;
};

// A program whose F4 fails, with a drawing to keep through the recovery.
struct RecoveryRig {
  // F4 fails with `failure` (the test's way into the recovery).
  void FailOnF4(std::function<void()> fail) {
    p.hotKeys.BindKey(kF4, [fail] { fail(); });
    p.hotKeys.KeyOn(kF4);
  }
  // A drawing: code 137 at row 15, columns 36, 40 and 51, under the place of the notice.
  void Paint() {
    host.after(0.1).move(10, 22).after(0.1).click(10, 22);
    for (int column : {36, 40, 51}) host.after(0.1).move(column, 15).after(0.1).click(column, 15);
    host.after(0.1).move(5, 5);
  }
  void ExpectDrawingKept() {
    for (int column = 30; column <= 60; ++column) {
      bool painted = column == 36 || column == 40 || column == 51;
      EXPECT_EQ(At(p, 15, column), (painted ? Cell{137, 15} : Cell{32, 7})) << column;
    }
  }
  void ExpectDrawingResumed() {
    EXPECT_FALSE(p.recoveryHandling);
    EXPECT_FALSE(p.toolRunning);
    EXPECT_EQ(p.console.visiblePage(), kDrawingPage);
    EXPECT_EQ(TextAt(p, 24, 1, 21), "MOUSE: L=draw R=erase");
    EXPECT_EQ(TextAt(p, 24, 23, 27), "ascii");  // the loop runs again
  }

  RecordingHost host;
  Program p{host.ports()};
};

class Recovery : public ::testing::Test, public RecoveryRig {};

// A failure from outside the program: its notice over the drawing, which is kept, and drawing
// goes on, also when the failure came while the shell page was on view.
TEST(RecoveryFromOutside, TheNoticeFlashesOverTheKeptDrawingAndDrawingGoesOn) {
  const struct {
    Failure failure;
    const char* notice;
    bool onTheShellPage;
  } cases[] = {{Failure(53), "  BAD FILE NAME  ", false},
               {Failure(61), "  Disk full  ", true},
               {Failure(24), "  Device timeout  ", true},
               {Failure(76), "  Path not found  ", true},
               {Failure(failures::kDrawingTooLarge), "  TOO LARGE  ", false},
               {Failure(5, true), "  Illegal function call  ", true},
               {Failure(7, true), "  Out of memory  ", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    RecoveryRig rig;
    Failure failure = c.failure;
    Program& p = rig.p;
    rig.FailOnF4([&] {
      if (c.onTheShellPage) p.console.SelectPages(kShellPage, kShellPage);  // as F3 does
      throw failure;
    });
    rig.Paint();
    rig.host.after(0.1).fkey(4).after(2).move(6, 6);
    ASSERT_FALSE(testing::RunScript(p).exited);
    EXPECT_TRUE(rig.host.showed(15, 35, c.notice, 132));
    if (!c.onTheShellPage) {
      EXPECT_TRUE(rig.host.showed(15, 36, "\x89", 15)) << "the drawing never left the screen";
    }
    rig.ExpectDrawingKept();
    rig.ExpectDrawingResumed();
    EXPECT_EQ(p.hotKeys.state(kF4), HotKeyTable::State::On);
  }
}

TEST_F(Recovery, AbandonedHandlersAreSwitchedBackOnAndTheirModesCleared) {
  int toolRuns = 0;
  bool closed = false;
  struct Stream : FileStream {
    explicit Stream(bool& c) : closed(c) {}
    bool isDevice() const override { return false; }
    void write(std::string_view) override {}
    std::size_t read(char*, std::size_t) override { return 0; }
    void close() override { closed = true; }
    bool& closed;
  };
  p.hotKeys.BindKey(kF11, [&] {  // a tool that prints and moves and waits to be cancelled
    ++toolRuns;
    p.toolRunning = true;
    p.printRequested = true;
    p.moveRequested = true;
    p.channel = std::make_unique<Stream>(closed);
    p.mouse.SetPointerLimits(0, 144, 632, 176);  // as the help screen holds the pointer
    p.console.ShowCursor(4, 5);                  // and text mode shows the cursor
    p.hotKeys.KeyOff(binding::kCapsLock);
    while (p.toolRunning) p.console.Delay(0.01);
  });
  p.hotKeys.KeyOn(kF11);
  FailOnF4([] { throw Failure(53); });
  KeyEvent capsLock;
  capsLock.scan = scan::kCapsLock;  // not taken while the tool runs: switches Caps Lock on
  host.after(0.1).fkey(11).after(0.1).key(capsLock).after(0.1).fkey(4);
  host.after(2).move(6, 6).after(0.1).move(6, 6);
  ASSERT_FALSE(testing::RunScript(p).exited);
  ExpectDrawingResumed();
  EXPECT_EQ(p.pointerRow, 6);
  EXPECT_FALSE(p.console.cursorShown());
  EXPECT_EQ(p.hotKeys.state(binding::kCapsLock), HotKeyTable::State::On);
  EXPECT_EQ(p.console.ShiftStateByte() & shift::kCapsLock, 0);
  EXPECT_FALSE(p.printRequested);
  EXPECT_FALSE(p.moveRequested);
  EXPECT_EQ(p.channel, nullptr);
  EXPECT_FALSE(closed);  // a half-written file is dropped, not completed
  EXPECT_EQ(p.hotKeys.state(kF11), HotKeyTable::State::On);
  EXPECT_EQ(p.hotKeys.state(kF4), HotKeyTable::State::On);

  RecordingHost again;
  Program q(again.ports());
  int runs = 0;
  q.hotKeys.BindKey(kF11, [&] {
    ++runs;
    if (runs == 1) throw Failure(53);
  });
  q.hotKeys.KeyOn(kF11);
  again.after(0.1).fkey(11).after(2).fkey(11).after(0.1).move(6, 6);
  ASSERT_FALSE(testing::RunScript(q).exited);
  EXPECT_EQ(runs, 2);  // the tool's key works again
}

TEST_F(Recovery, TheNoticeLeavesTheColoursAndACapsLockOfTheUsersOwn) {
  FailOnF4([this] {
    p.console.SetColors(0, 7);  // a corner marker under the end of the notice
    p.console.SetCursor(15, 51);
    p.console.WriteText("\xDB");
    p.console.SetColors(12, 0);
    throw Failure(53);
  });
  KeyEvent capsLock;
  capsLock.scan = scan::kCapsLock;
  capsLock.modifiers = 0x02;  // with Shift: not taken, so it switches Caps Lock on
  host.after(0.1).key(capsLock).after(0.1).fkey(4).after(2).move(6, 6);
  ASSERT_FALSE(testing::RunScript(p).exited);
  ExpectDrawingResumed();
  EXPECT_EQ(At(p, 15, 51), (Cell{0xDB, 0x70}));
  EXPECT_EQ(p.console.background(), 0);
  EXPECT_EQ(At(p, 22, 1).attr, 14);
  EXPECT_NE(p.console.ShiftStateByte() & shift::kCapsLock, 0);
}

// A tool's own colours in force when the failure came (the corner marker's 0 on 7, the name
// box's 14 on 1) go with the tool: drawing resumes on black.
TEST(RecoveryFromOutside, DrawingResumesOnBlackWhateverColoursTheAbandonedToolHadSet) {
  for (auto [foreground, background] : {std::pair{0, 7}, std::pair{14, 1}}) {
    RecoveryRig rig;
    Program& p = rig.p;
    rig.FailOnF4([&, f = foreground, b = background] {
      p.console.SetColors(f, b);
      throw Failure(53);
    });
    rig.host.after(0.1).fkey(4).after(2).move(10, 22).after(0.1).click(10, 22);
    rig.host.after(0.1).move(3, 2).after(0.1).click(3, 2).after(0.1).move(30, 10);
    ASSERT_FALSE(testing::RunScript(p).exited);
    EXPECT_EQ(p.console.background(), 0) << background;
    EXPECT_EQ(At(p, 2, 3), (Cell{137, 15})) << background;
    EXPECT_EQ(At(p, 24, 1).attr & 0x70, 0) << "the bar on black";
  }
}

// A prompt hides the pointer once per key typed and nobody shows it again but the drawing loop,
// one level per pass: after the File menu, also when it failed, the loop must run those passes
// without waiting for input, so that the pointer is back at the first move.
TEST(RecoveryFromOutside, ThePointerShowsAtTheFirstMoveAfterTheFileMenu) {
  const struct {
    const char* choice;
    const char* name;
    const char* notice;  // nullptr: the command succeeds
  } cases[] = {{"r", "NOFILE.CBX", "  BAD FILE NAME  "},
               {"s", "NODIR\\PIC.CBX", "  Path not found  "},
               {"s", "PIC.CBX", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.choice) + " " + c.name);
    RecoveryRig rig;
    rig.host.after(0.1).move(30, 10).after(0.1).fkey(5).after(0.2).text(c.choice);
    rig.host.after(0.2).text(c.name).after(0.1).enter().after(3).move(31, 10);
    ASSERT_FALSE(testing::RunScript(rig.p).exited);
    if (c.notice != nullptr) {
      EXPECT_TRUE(rig.host.showed(15, 35, c.notice, 132));
    }
    EXPECT_EQ(rig.p.mouse.level(), 0);
    EXPECT_EQ(rig.host.lastFrame().cells[9][30].attr, 0x70) << "the pointer at the new cell";
  }
}

TEST_F(Recovery, AKeyPressedDuringTheNoticeRunsOnceDrawingResumes) {
  double ranAt = -1;
  bool ranWhileRecovering = true;
  p.hotKeys.BindKey(kF12, [&] {
    ranAt = host.now();
    ranWhileRecovering = p.recoveryHandling;
  });
  p.hotKeys.KeyOn(kF12);
  FailOnF4([] { throw Failure(53); });
  host.after(0.1).fkey(4).after(0.5).fkey(12).after(2).move(6, 6);
  ASSERT_FALSE(testing::RunScript(p).exited);
  EXPECT_GE(ranAt, 1.1);
  EXPECT_FALSE(ranWhileRecovering);
}

TEST_F(Recovery, AFaultInsideTheProgramEndsItWithTheReport) {
  uint16_t segment = 0, offset = 0;
  FailOnF4([&] {
    Failure fault(6);
    segment = fault.segment();
    offset = fault.offset();
    throw fault;
  });
  Paint();
  host.after(0.1).fkey(4).after(2).fkey(1).esc();  // bound keys are still taken: no answer
  host.after(1).text("q");
  testing::RunResult result = testing::RunScript(p);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_GE(host.now(), 4.0);  // ended by the "q"
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", segment, offset);
  EXPECT_EQ(TextAt(p, 1, 1, 25), "Unrecoverable error-- 6  ");
  EXPECT_EQ(TextAt(p, 2), std::string(80, ' '));
  EXPECT_EQ(TextAt(p, 3, 1, 48), std::string("Overflow in module CELBOX   at address ") + address);
  EXPECT_EQ(TextAt(p, 3, 49, 80), std::string(32, ' '));
  EXPECT_EQ(TextAt(p, 4), std::string(80, ' '));
  EXPECT_EQ(TextAt(p, 5, 1, 32), "Hit any key to return to system ");
  EXPECT_EQ(TextAt(p, 15), std::string(80, ' '));            // the screen was cleared
  EXPECT_EQ(p.console.cellAt(kDrawingPage, 1, 1).attr, 15);  // in the colours in force
  EXPECT_TRUE(host.restored());
}

TEST_F(Recovery, FailureFiveFromInsideTheProgramIsAFault) {
  FailOnF4([] { throw Failure(5); });
  host.after(0.1).fkey(4).after(2).text("q");
  testing::RunResult result = testing::RunScript(p);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(TextAt(p, 1, 1, 24), "Unrecoverable error-- 5 ");
  EXPECT_EQ(TextAt(p, 3, 1, 21), "Illegal function call");
}

TEST_F(Recovery, AFailureDuringTheRecoveryEndsTheProgramWithItsOwnReport) {
  bool failed = false;
  host.beforePoll = [&] {
    if (p.recoveryHandling && !failed) {
      failed = true;
      throw Failure(57);
    }
  };
  FailOnF4([] { throw Failure(53); });
  host.after(0.1).fkey(4).after(3).text("q");
  testing::RunResult result = testing::RunScript(p);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  int reportRow = 0;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(TextAt(p, row).find("Unrecoverable"), std::string::npos) << row;
    if (TextAt(p, row).starts_with("Device I/O error in module CELBOX   at address "))
      reportRow = row;
  }
  ASSERT_NE(reportRow, 0);
  EXPECT_TRUE(TextAt(p, reportRow + 2).starts_with("Hit any key to return to system"));
}

TEST(FailureMessages, TableAndStandardMessages) {
  const struct {
    int number;
    const char* message;
  } cases[] = {{5, "Illegal function call"},   {6, "Overflow"},
               {7, "Out of memory"},           {9, "Subscript out of range"},
               {14, "Out of string space"},    {27, "Out of paper"},
               {53, "File not found"},         {72, "Disk-media error"},
               {75, "Path/File access error"}, {0, "Unprintable error"},
               {15, "Unprintable error"},      {255, "Unprintable error"},
               {54, "Bad file mode"},          {58, "File already exists"}};
  for (const auto& c : cases) EXPECT_STREQ(FailureMessage(c.number), c.message) << c.number;
}

TEST(FailureMessages, CausesOutsideTheProgram) {
  const struct {
    Failure failure;
    bool outside;
  } cases[] = {
      {Failure(53), true},         {Failure(76), true},      {Failure(24), true},
      {Failure(5, true), true},    {Failure(7, true), true}, {Failure(5), false},
      {Failure(7), false},         {Failure(6), false},      {Failure(54), false},
      {Failure(200, true), false},
  };
  for (const auto& c : cases) EXPECT_EQ(CausedOutside(c.failure), c.outside) << c.failure.number();
}

}  // namespace
}  // namespace celbox
