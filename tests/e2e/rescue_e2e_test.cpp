// The program ended from outside: by a signal, or by its terminal going away with no signal at
// all. It ends at once, idle meanwhile, and a changed drawing is kept in a rescue file.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/file_bytes.h"
#include "support/pty_terminal.h"

namespace celbox::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";

std::string Read(const std::string& path) {
  return FileBytes(path);
}

// Picks the palette's first character (code 128 on row 22) and paints it at (column, row).
void Paint(PtyTerminal& t, int column, int row) {
  t.move(1, 22);
  t.click(1, 22);
  ASSERT_TRUE(t.waitFor([&] { return t.rowText(24).find("\"\xC3\x87\"") != std::string::npos; }))
      << t.screenText();
  t.move(column, row);
  t.click(column, row);
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(row, column) == U'\u00C7'; })) << t.screenText();
}

// What the program wrote after it gave the terminal back.
std::string AfterGivingBack(const PtyTerminal& t) {
  const std::string& out = t.output();
  std::size_t at = out.rfind(kLeaveAlternateScreen);
  return at == std::string::npos ? "(never given back)"
                                 : out.substr(at + kLeaveAlternateScreen.size());
}

TEST(RescueE2e, AnEndFromOutsideKeepsAChangedDrawingInANewFile) {
  ScratchDirectory dir;
  std::ofstream(dir.path() + "/RESCUE.CBX") << "someone's file";
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    PtyOptions options;
    options.workingDirectory = dir.path();
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
    Paint(t, 3, 2);
    t.signal(sig);
    EXPECT_EQ(t.waitExit(5), 128 + sig);
    std::string name = sig == SIGHUP ? "RESCUE1.CBX" : "RESCUE2.CBX";
    EXPECT_EQ(AfterGivingBack(t), "celbox: the unsaved drawing was written to " + name + "\r\n");
    EXPECT_TRUE(Read(dir.path() + "/" + name).starts_with("\r\n  \x80\r\n\r\n"));
  }
  EXPECT_EQ(Read(dir.path() + "/RESCUE.CBX"), "someone's file");
}

TEST(RescueE2e, ADrawingInColourIsKeptAsAnsiArt) {
  ScratchDirectory dir;
  std::ofstream(dir.path() + "/ART.ANS") << "\x1b[1;31mR";
  std::ofstream(dir.path() + "/RESCUE.ANS") << "someone's file";
  PtyOptions options;
  options.workingDirectory = dir.path();
  options.arguments = {"ART.ANS"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(1, 1, "R")) << t.screenText();
  Paint(t, 3, 2);
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
  EXPECT_EQ(AfterGivingBack(t), "celbox: the unsaved drawing was written to RESCUE1.ANS\r\n");
  std::string kept = Read(dir.path() + "/RESCUE1.ANS");
  EXPECT_TRUE(kept.starts_with("\x1b[0;1;31;40mR\r\n\x1b[0;37;40m  \x1b[0;1;37;40m\x80\r\n"))
      << kept;
  ASSERT_GE(kept.size(), 128u);
  EXPECT_TRUE(kept.substr(kept.size() - 128).starts_with("SAUCE00"));
  EXPECT_EQ(Read(dir.path() + "/RESCUE.ANS"), "someone's file");
  EXPECT_FALSE(fs::exists(dir.path() + "/RESCUE.CBX"));
}

// A retrieve of a file that takes seconds to read gives way to an end from outside at once, and
// the rescue file keeps the drawing as it was before the retrieve began.
TEST(RescueE2e, AnEndDuringALongRetrieveKeepsTheDrawingFromBefore) {
  ScratchDirectory dir;
  // NULs without end, all dropped by the line rules: a disk hole the size of many seconds' reading.
  std::ofstream(dir.path() + "/HUGE.TXT").close();
  fs::resize_file(dir.path() + "/HUGE.TXT", uint64_t{64} << 30);
  PtyOptions options;
  options.workingDirectory = dir.path();
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  Paint(t, 3, 2);
  t.fkey(5);
  ASSERT_TRUE(t.waitForText(24, 23, "Save, Retrieve or Print? ")) << t.screenText();
  t.text("r");
  ASSERT_TRUE(t.waitForText(23, 19, "filename: ")) << t.screenText();
  t.text("HUGE.TXT");
  t.enter();
  // The name stays in view for half a second; then the reading begins.
  t.settle(1000, 3);
  t.signal(SIGTERM);
  auto signalled = std::chrono::steady_clock::now();
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
  // Well before the two seconds after which the program would be ended without its way out.
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::milliseconds(1500));
  EXPECT_EQ(AfterGivingBack(t), "celbox: the unsaved drawing was written to RESCUE.CBX\r\n");
  EXPECT_TRUE(Read(dir.path() + "/RESCUE.CBX").starts_with("\r\n  \x80\r\n\r\n"));
}

TEST(RescueE2e, AnUnchangedDrawingLeavesNoFile) {
  ScratchDirectory dir;
  std::ofstream(dir.path() + "/PIC.CBX") << "\r\nloaded\r\n";
  PtyOptions options;
  options.workingDirectory = dir.path();
  options.arguments = {"PIC.CBX"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(2, 1, "loaded")) << t.screenText();
  t.move(30, 10);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  30  10 ")) << t.screenText();
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
  EXPECT_EQ(AfterGivingBack(t), "");
  EXPECT_FALSE(fs::exists(dir.path() + "/RESCUE.CBX"));
}

// Every other signal whose default action ends the process ends it as SIGTERM does: the terminal
// given back, the changed drawing kept. So do the signals of a crash when another process sends
// them (kill -SEGV): the program did not crash.
// The two signals below SIGRTMIN that the C library keeps for its threads, which end a process
// from outside all the same.
constexpr int kFirstReserved = 32;

class EndingSignalE2e : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignalE2e, KeepsTheDrawingAndGivesTheTerminalBack) {
  int sig = GetParam();
  ScratchDirectory dir;
  PtyOptions options;
  options.workingDirectory = dir.path();
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  Paint(t, 3, 2);
  t.signal(sig);
  EXPECT_EQ(t.waitExit(5), 128 + sig);
  EXPECT_TRUE(t.cookedMode()) << "raw mode left on";
  EXPECT_EQ(AfterGivingBack(t), "celbox: the unsaved drawing was written to RESCUE.CBX\r\n");
  EXPECT_TRUE(Read(dir.path() + "/RESCUE.CBX").starts_with("\r\n  \x80\r\n\r\n"));
}

std::string SignalName(const ::testing::TestParamInfo<int>& info) {
  if (info.param == SIGRTMAX) return "RTMAX";
  if (info.param >= SIGRTMIN) return "RTMIN_" + std::to_string(info.param - SIGRTMIN);
  if (info.param >= kFirstReserved) return "Reserved" + std::to_string(info.param);
  return sigabbrev_np(info.param);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalE2e,
                         ::testing::Values(SIGPIPE, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN,
                                           SIGRTMIN + 5, SIGRTMAX, SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                           SIGABRT, SIGTRAP, kFirstReserved, kFirstReserved + 1),
                         SignalName);

// A terminal that takes no more output (stopped by an XOFF, read by no one) while a frame is
// being written cannot cost the drawing: the file is written before the terminal is needed
// again, and the program ends all the same.
TEST(RescueE2e, ATerminalThatTakesNoOutputCannotCostTheDrawing) {
  ScratchDirectory dir;
  PtyOptions options;
  options.workingDirectory = dir.path();
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  Paint(t, 3, 2);
  t.stopOutput(true);
  for (int column = 10; column < 70; ++column) t.move(column, 10);  // frames to write
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(10), 128 + SIGTERM);
  EXPECT_TRUE(Read(dir.path() + "/RESCUE.CBX").starts_with("\r\n  \x80\r\n\r\n"));
}

// A hang-up while the command shell has the terminal: the shell is hung up on too, and the
// drawing is kept.
TEST(RescueE2e, AHangUpDuringTheShellEndsBoth) {
  ScratchDirectory dir;
  PtyOptions options;
  options.workingDirectory = dir.path();
  options.environment = {"COMSPEC=/bin/sh", "PS1=$ "};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  Paint(t, 2, 3);
  t.fkey(3);
  ASSERT_TRUE(t.waitFor([&] { return t.output().ends_with("$ "); })) << t.screenText();
  t.signal(SIGHUP);
  EXPECT_EQ(t.waitExit(5), 128 + SIGHUP);
  EXPECT_EQ(AfterGivingBack(t), "celbox: the unsaved drawing was written to RESCUE.CBX\r\n");
  EXPECT_TRUE(Read(dir.path() + "/RESCUE.CBX").starts_with("\r\n\r\n \x80\r\n"));
}

// The current directory can take no file (here: it was removed): the home directory has it, also
// one whose name is no DOS name (blanks, two dots), reached through its alias.
TEST(RescueE2e, WithoutAWritableCurrentDirectoryTheFileGoesHome) {
  ScratchDirectory scratch, work;
  for (std::string home : {scratch.path(), scratch.path() + "/Ann Marie.home.d"}) {
    SCOPED_TRACE(home);
    fs::create_directories(home);
    std::string gone = work.path() + "/gone";
    fs::create_directory(gone);
    PtyOptions options;
    options.workingDirectory = gone;
    options.environment = {"HOME=" + home};
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
    Paint(t, 1, 1);
    fs::remove(gone);
    t.signal(SIGTERM);
    EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
    EXPECT_EQ(AfterGivingBack(t),
              "celbox: the unsaved drawing was written to " + home + "/RESCUE.CBX\r\n");
    EXPECT_TRUE(Read(home + "/RESCUE.CBX").starts_with("\x80\r\n"));
  }
}

// Another user's link planted at RESCUE.CBX in a shared sticky directory is not followed: the
// next number in the same directory takes the file, not the home directory, and the link and
// what it names stay as they were.
TEST(RescueE2e, APlantedLinkAtTheNameLeavesTheNextNumberInTheSameDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs root";
  constexpr uid_t kOther = 54321;
  ScratchDirectory scratch;
  const std::string shared = scratch.path() + "/shared", home = scratch.path() + "/home";
  fs::create_directory(shared);
  fs::permissions(shared, static_cast<fs::perms>(01777));
  fs::create_directory(home);
  std::ofstream(scratch.path() + "/victim") << "root only";
  fs::create_symlink(scratch.path() + "/victim", shared + "/RESCUE.CBX");
  ASSERT_EQ(lchown((shared + "/RESCUE.CBX").c_str(), kOther, kOther), 0);
  PtyOptions options;
  options.workingDirectory = shared;
  options.environment = {"HOME=" + home};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  Paint(t, 1, 1);
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
  EXPECT_EQ(AfterGivingBack(t), "celbox: the unsaved drawing was written to RESCUE1.CBX\r\n");
  EXPECT_TRUE(Read(shared + "/RESCUE1.CBX").starts_with("\x80\r\n"));
  EXPECT_EQ(Read(scratch.path() + "/victim"), "root only");
  EXPECT_TRUE(fs::is_symlink(shared + "/RESCUE.CBX"));
  EXPECT_TRUE(fs::is_empty(home));
}

// Neither the current directory nor the home directory takes a file: the drawing is lost, and
// standard error says so and where the file was tried.
TEST(RescueE2e, ARescueThatCannotBeWrittenSaysSo) {
  ScratchDirectory work;
  const std::string goneHome = work.path() + "/home";
  struct Case {
    const char* what;
    std::string home;
    std::string notice;
  };
  const Case cases[] = {
      {"home gone too", goneHome,
       "celbox: the drawing could not be kept: neither the current directory nor " + goneHome +
           " takes a file\r\n"},
      {"no home", "",
       "celbox: the drawing could not be kept: the current directory takes no file, and HOME is "
       "not set\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string gone = work.path() + "/gone";
    fs::create_directory(gone);
    fs::create_directory(goneHome);
    PtyOptions options;
    options.workingDirectory = gone;
    options.environment = {"HOME=" + c.home};
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
    Paint(t, 1, 1);
    fs::remove(gone);
    fs::remove(goneHome);
    t.signal(SIGTERM);
    EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
    EXPECT_EQ(AfterGivingBack(t), c.notice);
  }
}

// A terminal that goes away without a hang-up signal (the pty is not the program's controlling
// terminal): the program ends at once, without spinning, with the drawing kept; also while the
// command shell has the terminal.
TEST(RescueE2e, ATerminalThatGoesAwayEndsTheProgramAtOnce) {
  for (bool inShell : {false, true}) {
    SCOPED_TRACE(inShell ? "in the shell" : "drawing");
    ScratchDirectory dir;
    PtyOptions options;
    options.workingDirectory = dir.path();
    options.controllingTerminal = false;
    options.environment = {"COMSPEC=/bin/sh"};
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
    Paint(t, 5, 5);
    if (inShell) {
      t.fkey(3);
      ASSERT_TRUE(t.waitFor([&] {
        return t.output().ends_with("$ ") || t.output().ends_with("# ");  // the shell's prompt
      })) << t.screenText();
    }
    t.closeTerminal();
    // A bound loose enough for a busy machine; the processor time shows any spinning.
    EXPECT_EQ(t.waitExit(5), 1) << "still running";
    EXPECT_LT(t.cpuSeconds(), 0.5);
    EXPECT_TRUE(Read(dir.path() + "/RESCUE.CBX").starts_with("\r\n\r\n\r\n\r\n    \x80"));
  }
}

// An end of input with no hang-up at all: the terminal put into line mode behind the program's
// back, and a Ctrl-D typed there. Nothing more will come: the program ends, the drawing kept.
TEST(RescueE2e, AnEndOfInputEndsTheProgram) {
  ScratchDirectory dir;
  PtyOptions options;
  options.workingDirectory = dir.path();
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  Paint(t, 4, 1);
  t.makeCooked();
  t.send("\x04");
  EXPECT_EQ(t.waitExit(5), 1) << "still running";
  EXPECT_EQ(AfterGivingBack(t), "celbox: the unsaved drawing was written to RESCUE.CBX\r\n");
  EXPECT_TRUE(Read(dir.path() + "/RESCUE.CBX").starts_with("   \x80"));
}

}  // namespace
}  // namespace celbox::testing
