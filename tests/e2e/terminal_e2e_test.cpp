// The terminal host in a real pseudo-terminal: every way out gives the terminal back, the window
// size rules, the keyboard protocol, the command shell's hand-over.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "base/visible_text.h"
#include "support/pty_terminal.h"

namespace celbox::testing {
namespace {

bool Shows(const PtyTerminal& t, std::string_view text) {
  return t.screenText().find(text) != std::string::npos;
}

// Everything the take-over switched on is switched off after it, and the normal screen is back.
void ExpectRestored(const PtyTerminal& t) {
  const std::string& out = t.output();
  for (std::string_view mode : {"1000", "1003", "1006", "2004"}) {
    std::string on = "\x1b[?" + std::string(mode) + "h", off = "\x1b[?" + std::string(mode) + "l";
    EXPECT_GT(out.rfind(off) + 1, out.rfind(on) + 1) << "mode " << mode << " left on";
  }
  EXPECT_GT(out.rfind("\x1b[?1049l") + 1, out.rfind("\x1b[?1049h") + 1);
  EXPECT_GT(out.rfind("\x1b[?25h") + 1, out.rfind("\x1b[?25l") + 1);
  // Esc-prefixed Alt keys asked for after saving the user's setting, which is put back.
  EXPECT_LT(out.find("\x1b[?1036s"), out.find("\x1b[?1036h"));
  EXPECT_GT(out.rfind("\x1b[?1036r") + 1, out.rfind("\x1b[?1036h") + 1) << "1036 left on";
  EXPECT_TRUE(t.cookedMode()) << "raw mode left on";
}

// The terminal taken again after a stop: the screen drawn afresh, and the pointer answered.
void ExpectDrawingAgain(PtyTerminal& t) {
  EXPECT_TRUE(t.waitForText(24, 1, "MOUSE:")) << t.screenText();
  EXPECT_FALSE(t.cookedMode()) << "raw mode back";
  t.move(20, 3);
  EXPECT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  20   3 ")) << t.screenText();
}

TEST(TerminalE2e, EverySignalThatEndsTheProgramRestoresTheTerminalFirst) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) {
    SCOPED_TRACE(strsignal(sig));
    PtyTerminal t;
    ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
    EXPECT_FALSE(t.cookedMode()) << "raw mode while running";
    t.signal(sig);
    EXPECT_EQ(t.waitExit(5), 128 + sig);
    ExpectRestored(t);
  }
}

// The Alt keys' Esc mode goes back as the terminal reported it before the take-over, on every
// way out; where the terminal does not know the mode, from the save.
struct AltModeCase {
  const char* name;
  int reply;  // 0: the emulator's own reply, "not known"
  int sig;    // 0: the user's own way out
  std::string_view back;
};
void PrintTo(const AltModeCase& c, std::ostream* out) {
  *out << c.name;
}
class AltModeE2e : public ::testing::TestWithParam<AltModeCase> {};

TEST_P(AltModeE2e, TheAltModeGoesBackAsTheTerminalReportedIt) {
  const AltModeCase& c = GetParam();
  PtyOptions options;
  options.altModeReply = c.reply;
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  if (c.sig == 0) {
    t.esc();
    ASSERT_TRUE(t.waitFor([&] { return Shows(t, "Okay to Exit?"); })) << t.screenText();
    t.text("y");
    EXPECT_EQ(t.waitExit(5), 0);
  } else {
    t.signal(c.sig);
    EXPECT_EQ(t.waitExit(5), 128 + c.sig);
  }
  const std::string& out = t.output();
  EXPECT_LT(out.find("\x1b[?1036$p"), out.find("\x1b[?1036h")) << "asked before the change";
  std::size_t last = out.rfind("\x1b[?1036");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(out.substr(last, c.back.size()), c.back);
  EXPECT_GT(last, out.rfind("\x1b[?1006l")) << "as the terminal is given back";
}

INSTANTIATE_TEST_SUITE_P(
    TerminalE2e, AltModeE2e,
    ::testing::Values(AltModeCase{"SetTheUserEnds", 1, 0, "\x1b[?1036h"},
                      AltModeCase{"ResetTheUserEnds", 2, 0, "\x1b[?1036l"},
                      AltModeCase{"ResetACrash", 2, SIGSEGV, "\x1b[?1036l"},
                      AltModeCase{"NotKnownASignal", 0, SIGTERM, "\x1b[?1036r"}),
    [](const ::testing::TestParamInfo<AltModeCase>& info) { return std::string(info.param.name); });

// A terminal that takes no more output holds up the way out: stuck in a frame, in the giving
// back itself, or in a crash handler. The modes are given back anyway and the program ends
// (after the way out's two seconds where it had one), its last bytes left behind.
struct StuckOutputCase {
  const char* name;
  int sig;
  bool midFrame;  // a frame to write once the output is stopped
  std::vector<int> ignored;
};
void PrintTo(const StuckOutputCase& c, std::ostream* out) {
  *out << c.name;
}

// Each case waits out the way out's two seconds: they run as tests of their own, side by side.
class StuckOutput : public ::testing::TestWithParam<StuckOutputCase> {};

TEST_P(StuckOutput, ATerminalThatTakesNoOutputCannotHoldTheEndUp) {
  const StuckOutputCase& c = GetParam();
  PtyOptions options;
  options.ignoredSignals = c.ignored;
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  t.stopOutput(true);
  if (c.midFrame) {
    t.move(20, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  t.signal(c.sig);
  EXPECT_EQ(t.waitExit(20), 128 + c.sig);
  EXPECT_TRUE(t.cookedMode()) << "raw mode left on";
}

INSTANTIATE_TEST_SUITE_P(TerminalE2e, StuckOutput,
                         ::testing::Values(StuckOutputCase{"InAFrame", SIGTERM, true, {}},
                                           StuckOutputCase{"GivingBack", SIGTERM, false, {}},
                                           StuckOutputCase{"ACrash", SIGSEGV, true, {}},
                                           StuckOutputCase{
                                               "AlarmsIgnoredAtStart", SIGTERM, true, {SIGALRM}}),
                         [](const ::testing::TestParamInfo<StuckOutputCase>& info) {
                           return std::string(info.param.name);
                         });

// The pty's session has no job control, so the kernel does not stop the program here: the
// terminal is given back and at once taken again, and the program goes on as before.
TEST(TerminalE2e, AStopThatCannotStopLeavesTheProgramWorking) {
  PtyTerminal t;
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:"));
  std::size_t before = t.output().size();
  t.signal(SIGTSTP);
  ASSERT_TRUE(t.waitFor([&] {
    return t.output().find("\x1b[?1049h", before) != std::string::npos;
  })) << "taken over again";
  EXPECT_NE(t.output().find("\x1b[?1049l", before), std::string::npos) << "given back first";
  ExpectDrawingAgain(t);
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
  ExpectRestored(t);
}

// As a job of a job-control shell the program does stop: the terminal is given back (cooked, the
// normal screen) and stays so while it sleeps, and is taken again, the screen drawn afresh,
// when the job is brought back.
TEST(TerminalE2e, AStopGivesTheTerminalBackUntilTheJobIsBroughtBack) {
  PtyOptions options;
  options.asJob = true;
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:")) << t.screenText();
  std::size_t before = t.output().size();
  t.signal(SIGTSTP);
  ASSERT_TRUE(t.waitFor([&] { return t.programStopped(); })) << "stopped";
  t.settle(200);
  EXPECT_TRUE(t.cookedMode()) << "raw mode left on while stopped";
  EXPECT_NE(t.output().find("\x1b[?1049l", before), std::string::npos) << "the normal screen";
  EXPECT_EQ(t.output().find("\x1b[?1049h", before), std::string::npos) << "taken while stopped";
  before = t.output().size();
  t.bringBack();
  // Raw mode comes back a moment before the take-over bytes do: wait for both.
  ASSERT_TRUE(t.waitFor([&] {
    return !t.cookedMode() && t.output().find("\x1b[?1049h", before) != std::string::npos;
  })) << "raw mode and the alternate screen back";
  ExpectDrawingAgain(t);
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
  ExpectRestored(t);
}

// A stop that cannot be caught, and the terminal cooked meanwhile (a job-control shell does
// that): the continue takes the terminal over again and draws the screen afresh. Under the kitty
// protocol the keyboard flags are not pushed twice.
TEST(TerminalE2e, AContinueAfterAnyStopTakesTheTerminalAgain) {
  for (bool kitty : {false, true}) {
    SCOPED_TRACE(kitty ? "kitty" : "legacy");
    PtyOptions options;
    options.answerKittyQuery = kitty;
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:"));
    t.signal(SIGSTOP);
    t.makeCooked();
    ASSERT_TRUE(t.cookedMode());
    std::size_t before = t.output().size();
    t.signal(SIGCONT);
    ASSERT_TRUE(t.waitFor([&] {
      return t.output().find("\x1b[?1000h", before) != std::string::npos;
    })) << "mouse reporting back";
    EXPECT_NE(t.output().find("\x1b[?1049h", before), std::string::npos) << "the alternate screen";
    EXPECT_TRUE(t.waitFor([&] { return !t.cookedMode(); })) << "raw mode back";
    EXPECT_TRUE(t.waitForText(24, 1, "MOUSE:")) << t.screenText();
    t.move(20, 3);
    EXPECT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  20   3 ")) << t.screenText();
    t.signal(SIGTERM);
    EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
    auto count = [&](std::string_view what) {
      int n = 0;
      for (std::size_t at = t.output().find(what); at != std::string::npos;
           at = t.output().find(what, at + 1)) {
        ++n;
      }
      return n;
    };
    EXPECT_EQ(count("\x1b[>"), count("\x1b[<u")) << "every push of the flags popped";
  }
}

// Started with hang-ups ignored (nohup): a SIGHUP stays ignored, and the program works on.
TEST(TerminalE2e, AnInheritedIgnoreStaysIgnored) {
  PtyOptions options;
  options.ignoredSignals = {SIGHUP, SIGALRM};  // the latter caught for the program's own alarm
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:"));
  t.signal(SIGHUP);
  t.signal(SIGALRM);
  t.move(20, 3);
  EXPECT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  20   3 ")) << t.screenText();
  EXPECT_FALSE(t.exited());
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
}

// Typed in text mode, Ctrl-C is the character 3 it stands for.
TEST(TerminalE2e, CtrlCIsAKeyNotASignal) {
  PtyTerminal t;
  ASSERT_TRUE(t.waitForText(24, 23, "ascii"));
  t.move(20, 3);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  20   3 ")) << t.screenText();
  t.alt('t');
  ASSERT_TRUE(t.waitFor([&] { return t.cursorVisible(); })) << t.screenText();
  t.send("\x03");
  EXPECT_TRUE(t.waitForText(3, 20, "\u2665")) << t.screenText();
  EXPECT_FALSE(t.exited());
}

TEST(TerminalE2e, NoTerminalIsAClearError) {
  std::string command = std::string(CELBOX_BINARY) + " </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[512] = {};
  std::size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
  int status = pclose(pipe);
  EXPECT_NE(std::string(buffer, n).find("terminal"), std::string::npos) << buffer;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
  EXPECT_EQ(std::string(buffer, n).find("\x1b["), std::string::npos) << "nothing sent to a pipe";
}

TEST(TerminalE2e, FloodsOfBadInputAreSurvived) {
  PtyTerminal t;
  ASSERT_TRUE(t.waitForText(24, 23, "ascii"));
  std::string flood = "\x1b[" + std::string(1 << 20, '7');  // a sequence without its end
  for (int i = 0; i < 20000; ++i) flood += "\xFF\xC3\x1b[99~\x1b[<64;5;5M\x1b[<0;999999;5";
  flood += "\x1b[200~" + std::string(200000, 'x') + "\x1b[201~";  // keys nobody reads
  t.send(flood);
  t.move(33, 9);
  EXPECT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  33   9 ", 20)) << t.screenText();
  EXPECT_FALSE(t.exited());
}

TEST(TerminalE2e, ASmallWindowShowsANoticeUntilTheSizeIsBack) {
  PtyTerminal t;
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:"));
  t.move(30, 10);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii 32"));

  t.resize(20, 60);
  ASSERT_TRUE(t.waitFor([&] { return Shows(t, "enlarge"); })) << t.screenText();
  EXPECT_FALSE(Shows(t, "MOUSE:"));

  // A storm of resizes, then a 24-row window: rows 1..24 of the picture.
  for (int i = 0; i < 100; ++i) {
    t.resize(10 + i % 30, 40 + i % 60);
    t.pump(1);
  }
  t.resize(24, 80);
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE: L=draw R=erase")) << t.screenText();
  EXPECT_TRUE(t.waitForText(13, 19, "CelBox")) << t.screenText();

  t.resize(25, 80);
  t.move(31, 10);
  EXPECT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  31  10 ")) << t.screenText();
  t.signal(SIGTERM);
  EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
}

// A terminal that is not in UTF-8 is found by where the cursor stands after a test character, and
// is drawn with what it has: Latin-1, its line-drawing set, the nearest ASCII. One in UTF-8 gets
// UTF-8.
TEST(TerminalE2e, ATerminalNotInUtf8IsDrawnWithWhatItHas) {
  ScratchDirectory scratch("narrow");
  const std::string& dir = scratch.path();
  ASSERT_FALSE(dir.empty());
  // A box corner, a double line, an e acute, a shade and a smiley.
  std::ofstream(dir + "/PIC.CBX", std::ios::binary) << "\xda\xcd\x82\xb1\x01"
                                                  "A\r\n";
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ISO-8859-1");
    PtyOptions options;
    options.utf8 = utf8;
    options.workingDirectory = dir;
    options.arguments = {"PIC.CBX"};
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:")) << t.screenText();
    const std::u32string exact = U"\u250c\u2550\u00e9\u2592\u263aA";
    // The emulator drops the high bit of a byte where no Latin-1 set is chosen: the e acute's
    // cell (0 here) is not looked at.
    const std::u32string narrow(U"\u250c\u2500\0\u2592oA", 6);
    const std::u32string& expected = utf8 ? exact : narrow;
    EXPECT_TRUE(t.waitFor([&] {
      for (std::size_t i = 0; i < expected.size(); ++i) {
        char32_t shown = t.codepoint(1, static_cast<int>(i) + 1);
        if (expected[i] != 0 && shown != expected[i]) return false;
      }
      return true;
    })) << t.screenText();
    EXPECT_TRUE(t.waitForText(24, 1, "MOUSE: L=draw R=erase")) << t.screenText();
    t.signal(SIGTERM);
    EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
  }
}

// Under tmux the notice says where the missing row went.
TEST(TerminalE2e, UnderTmuxTheNoticeNamesItsStatusLine) {
  for (bool tmux : {false, true}) {
    SCOPED_TRACE(tmux ? "TMUX set" : "TMUX unset");
    PtyOptions options;
    options.rows = 23;
    options.environment = {tmux ? "TMUX=/tmp/tmux-1000/default,4242,0" : "TMUX="};
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitFor([&] { return Shows(t, "enlarge"); })) << t.screenText();
    t.settle(100);
    EXPECT_EQ(Shows(t, "set -g status off"), tmux) << t.screenText();
  }
}

// While the picture does not fit, keys and clicks do nothing, not even later: no paint, no save,
// no exit. The picture comes back as it was; the way out still works meanwhile.
TEST(TerminalE2e, ATooSmallWindowTakesNoKeyAndNoClick) {
  for (bool endWhileSmall : {false, true}) {
    SCOPED_TRACE(endWhileSmall ? "ended while small" : "enlarged again");
    ScratchDirectory directory;
    PtyOptions options;
    options.workingDirectory = directory.path();
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:"));
    t.move(50, 22);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii177")) << t.screenText();
    t.click(50, 22);  // a palette pick: a left click would paint from here on
    t.move(30, 10);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\xE2\x96\x92\"  30  10")) << t.screenText();
    std::string before = t.screenText();

    t.resize(23, 80);  // tmux's status line takes one of the 24 rows
    ASSERT_TRUE(t.waitFor([&] { return Shows(t, "enlarge"); })) << t.screenText();
    t.move(12, 5);
    t.click(12, 5);
    t.press(14, 6);
    t.move(16, 6, 0);
    t.release(16, 6);
    t.fkey(5);
    t.text("s");
    t.enter();
    t.fkey(10);
    t.alt('t');
    t.text("abc");
    t.esc();
    t.text("y");
    t.settle(300);
    if (endWhileSmall) {
      t.signal(SIGHUP);
      EXPECT_EQ(t.waitExit(5), 128 + SIGHUP);
      continue;
    }
    EXPECT_FALSE(t.exited());

    t.resize(25, 80);
    ASSERT_TRUE(t.waitFor([&] { return t.screenText() == before; }))
        << t.screenText() << "\nwas\n" << before;
    t.settle(300);
    EXPECT_EQ(t.screenText(), before);
    EXPECT_TRUE(std::filesystem::is_empty(directory.path())) << "saved unseen";
    // Keys act again.
    t.esc();
    EXPECT_TRUE(t.waitFor([&] { return Shows(t, "Okay to Exit?"); })) << t.screenText();
    t.text("y");
    EXPECT_EQ(t.waitExit(10), 0);
  }
}

TEST(TerminalE2e, TrueColourWhereColortermSaysSo) {
  PtyOptions options;
  options.environment = {"COLORTERM=truecolor"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:"));
  EXPECT_NE(t.output().find("38;2;"), std::string::npos);
  EXPECT_EQ(t.foreground(24, 1), 9) << "the labels, light blue as the VGA value 5555FF";
  EXPECT_EQ(t.foreground(22, 1), 14) << "the palette, yellow as FFFF55";
  EXPECT_EQ(t.background(24, 1), 0);
}

// A lone ESC is the Esc key only once the time for a sequence has passed (ESCDELAY, else 100 ms);
// a key within that time makes it Alt and the key. A terminal that answers no query does not hold
// the start up, and the same holds there.
TEST(TerminalE2e, ALoneEscIsTheEscKeyOnceItsTimeHasPassed) {
  struct Case {
    const char* what;
    bool answers;
    std::string escDelay;  // empty: the default
    int heldMs;            // the Esc key must not have come this long after the ESC
    std::string then;      // typed that long after the ESC
    std::string_view shows;
  } cases[] = {
      {"the default time", true, "", 0, "", "Okay to Exit?"},
      {"no answer to any query", false, "", 0, "", "Okay to Exit?"},
      {"ESCDELAY holds the key back", true, "1500", 500, "", "Okay to Exit?"},
      {"a key within ESCDELAY makes Alt", true, "2000", 300, "b", "choose FIRST cornor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyOptions options;
    options.answersAtAll = c.answers;
    if (!c.escDelay.empty()) options.environment = {"ESCDELAY=" + c.escDelay};
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
    EXPECT_EQ(t.output().find("\x1b[>25u"), std::string::npos) << "no kitty reply, no push";
    t.esc();
    auto sent = std::chrono::steady_clock::now();
    if (c.heldMs > 0) {
      while (std::chrono::steady_clock::now() - sent < std::chrono::milliseconds(c.heldMs)) {
        t.pump();
      }
      EXPECT_FALSE(Shows(t, "Okay to Exit?")) << "the Esc key came before its time";
    }
    if (!c.then.empty()) t.text(c.then);
    EXPECT_TRUE(t.waitFor([&] { return Shows(t, c.shows); })) << t.screenText();
    if (!c.then.empty()) {
      EXPECT_FALSE(Shows(t, "Okay to Exit?"));
    }
  }
}

// However long ESCDELAY makes a lone ESC wait, ESC and a key whose Alt means nothing to the
// program are Esc and that key: "Esc n" answers the question, "Esc y" ends the program.
TEST(TerminalE2e, EscAndAKeyWhoseAltMeansNothingAreTwoKeysWhateverTheWait) {
  PtyOptions options;
  options.environment = {"ESCDELAY=5000"};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  t.send("\x1bn");
  t.settle(300);
  EXPECT_FALSE(Shows(t, "Okay to Exit?")) << t.screenText();
  EXPECT_FALSE(t.exited());
  t.send("\x1by");
  EXPECT_TRUE(t.waitFor([&] { return Shows(t, "Thank you"); }, 2)) << t.screenText();
  EXPECT_EQ(t.waitExit(10), 0);
}

// What only looks like Esc and a key asks nothing: Alt-Shift-B, Alt-Esc sent as ESC ESC, Esc
// with Shift, Ctrl or Alt in the kitty form, and strings a terminal sends (a colour reply, a
// device-control reply). The Esc key after them still asks.
TEST(TerminalE2e, OnlyTheEscKeyAsksToExit) {
  PtyTerminal t;
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  for (std::string_view bytes :
       {"\x1b"
        "B",
        "\x1b\x1b", "\x1b[27;2u", "\x1b[27;5u", "\x1b[27;3u", "\x1b]11;rgb:0000/0000/0000\x07",
        "\x1b]11;rgb:0000/0000/0000\x1b\\", "\x1bP1$r0m\x1b\\"}) {
    t.send(bytes);
    t.settle(300);
    EXPECT_FALSE(Shows(t, "Okay to Exit?")) << VisibleText(std::string(bytes)) << "\n" << t.screenText();
    if (Shows(t, "Okay to Exit?")) t.send("n");
  }
  t.send("\x1b");
  EXPECT_TRUE(t.waitFor([&] { return Shows(t, "Okay to Exit?"); })) << t.screenText();
}

// urxvt reports a move with no button held as button bits 3 without the motion bit: the pointer
// and the status line follow it.
TEST(TerminalE2e, UrxvtMovesWithNoButtonMoveThePointer) {
  PtyTerminal t;
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  t.send("\x1b[<31;20;3M");
  EXPECT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  20   3 ")) << t.screenText();
  t.send("\x1b[<3;21;4M");
  EXPECT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  21   4 ")) << t.screenText();
}

// The first frame goes out before the terminal has answered anything; the answers, whenever
// they come, switch the keys to the kitty protocol and change how the terminal is given back.
TEST(TerminalE2e, TheFirstFrameWaitsForNoAnswerAndLateAnswersStillCount) {
  PtyOptions options;
  options.answersAtAll = false;
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:")) << t.screenText();
  t.settle(200);
  EXPECT_EQ(t.output().find("\x1b[>25u"), std::string::npos) << "no answer yet, no push";

  t.send("\x1b[?1036;2$y\x1b[?0u\x1b[?62;22c");
  ASSERT_TRUE(t.waitFor([&] { return t.output().find("\x1b[>25u") != std::string::npos; }));
  EXPECT_GT(t.output().find("\x1b[>25u"), t.output().find("\x1b[?2026l")) << "after the frame";
  t.send("\x1b[27u");  // Esc in the protocol's form: no wait
  ASSERT_TRUE(t.waitFor([&] { return Shows(t, "Okay to Exit?"); })) << t.screenText();
  t.send("\x1b[121u");  // y
  EXPECT_EQ(t.waitExit(10), 0);
  const std::string& out = t.output();
  EXPECT_LT(out.rfind("\x1b[<u"), out.rfind("\x1b[?1049l")) << "the flags popped";
  EXPECT_EQ(out.substr(out.rfind("\x1b[?1036"), 8), "\x1b[?1036l") << "put back as reported";
}

// Only the whole answer, the kitty flags and then the device attributes, turns the protocol on:
// flags with no device attributes after them, or after them, are no terminal that speaks it. A
// terminal that turned it on and yet sends a plain Esc is read in the plain form from then on.
TEST(TerminalE2e, OnlyAWholeAnswerTurnsTheKittyProtocolOnAndAPlainEscTurnsItOff) {
  struct Case {
    const char* what;
    bool answers;      // the kitty flags and the device attributes, in order
    const char* sent;  // what the test sends as the terminal's answer
    bool pushed;
  };
  const Case cases[] = {
      {"the flags alone", false, "\x1b[?0u", false},
      {"the flags after the device attributes", false, "\x1b[?62;22c\x1b[?0u", false},
      {"the whole answer, then plain keys", true, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PtyOptions options;
    options.answersAtAll = c.answers;
    options.answerKittyQuery = c.answers;
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
    t.send(c.sent);
    t.settle(300);
    EXPECT_EQ(t.output().find("\x1b[>25u") != std::string::npos, c.pushed);
    t.esc();  // the plain form
    ASSERT_TRUE(t.waitFor([&] { return Shows(t, "Okay to Exit?"); })) << t.screenText();
    t.text("n");
    ASSERT_TRUE(t.waitFor([&] { return !Shows(t, "Okay to Exit?"); })) << t.screenText();
    t.esc();  // and again, at once now
    ASSERT_TRUE(t.waitFor([&] { return Shows(t, "Okay to Exit?"); })) << t.screenText();
    t.signal(SIGTERM);
    EXPECT_EQ(t.waitExit(5), 128 + SIGTERM);
  }
}

TEST(TerminalE2e, UnderTheKittyProtocolEveryKeyComesWithItsText) {
  PtyOptions options;
  options.answerKittyQuery = true;
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii"));
  EXPECT_NE(t.output().find("\x1b[>25u"), std::string::npos) << "every key, with its text";
  // Alt-B with Caps Lock on, as the modifier field tells, is not the box tool's key.
  t.send("\x1b[98;67u");
  t.settle(150);
  EXPECT_FALSE(Shows(t, "cornor")) << t.screenText();
  // With Num Lock on, which the program switched off at start-up but the keyboard cannot, Alt-B
  // and Esc keep their bindings.
  t.send("\x1b[98;131u");
  EXPECT_TRUE(t.waitFor([&] { return Shows(t, "choose FIRST cornor"); })) << t.screenText();
  t.send("\x1b[27;129u");
  EXPECT_TRUE(t.waitFor([&] { return !Shows(t, "cornor"); })) << t.screenText();
  t.send("\x1b[27u");
  EXPECT_TRUE(t.waitFor([&] { return Shows(t, "Okay to Exit?"); })) << t.screenText();
  t.signal(SIGTERM);
  t.waitExit(5);
  const std::string& out = t.output();
  EXPECT_NE(out.rfind("\x1b[<u"), std::string::npos) << "the flags are popped";
  EXPECT_LT(out.rfind("\x1b[<u"), out.rfind("\x1b[?1049l")) << "on the alternate screen";
}

TEST(TerminalE2e, TypedUtf8AndAPasteBecomeKeysInTextMode) {
  PtyTerminal t;
  ASSERT_TRUE(t.waitForText(24, 23, "ascii"));
  t.move(10, 5);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  10   5 "));
  t.alt('t');
  ASSERT_TRUE(t.waitFor([&] { return t.cursorVisible(); })) << t.screenText();
  EXPECT_EQ(t.cursorRow(), 5);
  EXPECT_EQ(t.cursorColumn(), 10);
  t.text("\xC3\xA9\xE2\x82\xAC");  // e acute, then a euro sign that code page 437 lacks
  t.send("\x1b[200~ab\x1b[201~");
  EXPECT_TRUE(t.waitForText(5, 10, "\u00E9ab ")) << t.screenText();
  EXPECT_NE(t.output().find("\x1b[4 q"), std::string::npos) << "a steady underline cursor";
}

TEST(TerminalE2e, TheShellGetsTheTerminalAndGivesItBack) {
  PtyOptions options;
  options.environment = {"COMSPEC=/bin/sh", "PS1=$ "};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii"));
  std::size_t before = t.output().size();
  t.fkey(3);
  ASSERT_TRUE(t.waitFor([&] { return Shows(t, "Enter EXIT to return to CelBox"); }))
      << t.screenText();
  EXPECT_TRUE(t.cookedMode()) << "the shell gets a cooked terminal";
  std::string handOver = t.output().substr(before);
  EXPECT_NE(handOver.find("\x1b[?1000l"), std::string::npos) << "no mouse reports for the shell";
  EXPECT_NE(handOver.find("\x1b[?1049l"), std::string::npos);

  t.text("echo shell-ran\r");
  ASSERT_TRUE(t.waitFor([&] { return Shows(t, "shell-ran"); })) << t.screenText();
  t.text("exit\r");
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:")) << t.screenText();
  EXPECT_FALSE(t.cookedMode());
  EXPECT_GT(t.output().rfind("\x1b[?1000h"), t.output().rfind("\x1b[?1000l"));
  t.move(12, 7);
  EXPECT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\"  12   7 ")) << t.screenText();

  // Each later time the notice lines are written once, below what the times before left; also
  // once the shell page is full and scrolls (two lines a time, twelve times fill it).
  const std::string notice = "Enter EXIT to return to CelBox";
  for (int time = 2; time <= 14; ++time) {
    before = t.output().size();
    t.fkey(3);
    ASSERT_TRUE(t.waitFor([&] { return t.cookedMode(); })) << time << "\n" << t.screenText();
    t.settle(50);
    handOver = t.output().substr(before);
    // What the normal screen, the interpreter's, is given.
    handOver = handOver.substr(std::min(handOver.find("\x1b[?1049l"), handOver.size()));
    std::size_t first = handOver.find(notice);
    ASSERT_NE(first, std::string::npos) << time << "\n" << handOver;
    EXPECT_EQ(handOver.find(notice, first + 1), std::string::npos) << time << "\n" << handOver;
    t.text("exit\r");
    ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:")) << time << "\n" << t.screenText();
  }
}

// Ctrl-C and Ctrl-\\ typed without pause while an interpreter ends on its own: each arrives
// before raw mode is back (a signal, to be ignored) or after (a key). The program lives on, the
// drawing as it was.
TEST(TerminalE2e, InterruptKeysAsTheShellEndsCannotEndTheProgram) {
  ScratchDirectory dir;
  std::string interpreter = dir.path() + "/brief-shell";
  {
    std::ofstream script(interpreter);
    script << "#!/bin/sh\ntrap '' INT QUIT\nsleep 0.2\n";
  }
  std::filesystem::permissions(interpreter, std::filesystem::perms::owner_all);
  PtyOptions options;
  options.environment = {"COMSPEC=" + interpreter};
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii")) << t.screenText();
  t.click(1, 22);  // the palette's first character, painted at (6, 4)
  ASSERT_TRUE(t.waitFor([&] { return t.rowText(24).find("\"\xC3\x87\"") != std::string::npos; }));
  t.move(6, 4);
  t.click(6, 4);
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(4, 6) == U'\u00C7'; })) << t.screenText();
  for (int time = 1; time <= 4; ++time) {
    SCOPED_TRACE(time);
    t.fkey(3);
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < until) {
      t.send("\x03\x1c");
      t.pump(2);
    }
    ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:")) << t.screenText();
    ASSERT_FALSE(t.exited());
  }
  EXPECT_FALSE(t.cookedMode());
  EXPECT_EQ(t.codepoint(4, 6), U'\u00C7') << t.screenText();
  t.move(12, 7);
  EXPECT_TRUE(t.waitForText(24, 23, "ascii 32 =    \"\u00C7\"  12   7 ")) << t.screenText();
  EXPECT_FALSE(t.exited());
}

// A clear or an erase in a background colour is used only where the terminal erases in it (bce)
// and nothing lies beyond the picture; elsewhere the terminal keeps its own colours there.
TEST(TerminalE2e, ErasesInAColourOnlyWhereTheyTouchNothingBeyondThePicture) {
  struct Case {
    const char* term;
    int rows, columns;
    bool colouredErase;
  };
  for (const Case& c : {Case{"xterm-256color", 25, 80, true},
                        Case{"xterm-256color", 30, 100, false}, Case{"screen", 25, 80, false}}) {
    SCOPED_TRACE(std::string(c.term) + " " + std::to_string(c.columns));
    PtyOptions options;
    options.term = c.term;
    options.rows = c.rows;
    options.columns = c.columns;
    PtyTerminal t(options);
    ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:")) << t.screenText();
    ASSERT_TRUE(t.waitForText(13, 19, "CelBox")) << t.screenText();
    const std::string& out = t.output();
    EXPECT_EQ(out.find("\x1b[0;40m\x1b[H\x1b[2J") != std::string::npos, c.colouredErase);
    EXPECT_EQ(out.find("\x1b[0m\x1b[H\x1b[2J") != std::string::npos, !c.colouredErase);
    if (!c.colouredErase) {
      EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace celbox::testing
