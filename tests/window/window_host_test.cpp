// The whole program in the window host, on an X server (Xvfb) of the tests' own, driven by
// events sent to the window as the server would send them.
#include "window/window_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string_view>

extern char** environ;

#include "linux/dos_files.h"
#include "linux/shell.h"
#include "linux/trace.h"
#include "program/program.h"
#include "support/page_text.h"
#include "support/scripted_host.h"
#include "support/x_server.h"
#include "test_font.h"
#include "x_events.h"

namespace celbox {
namespace {

using testing::Button;
using testing::FrameRow;
using testing::Key;
using testing::Motion;
using testing::ScriptEnded;
using testing::Typed;
using testing::XEvent;
using namespace testing::xstate;

// One X server for the tests of this file, on the display the windows open on; a screen larger
// than any window they make, so that each is wholly on it.
bool OnTestServer() {
  static const bool installed = testing::Installed("Xvfb");
  if (!installed) return false;
  static testing::XServer server("2100x1400x24");  // ended with the process
  if (server.display().empty()) return false;
  setenv("DISPLAY", server.display().c_str(), 1);
  return true;
}

#define NEEDS_X_SERVER() \
  if (!OnTestServer()) GTEST_SKIP() << "needs Xvfb"

// The window at scale 1, so that cell (column, row) starts at pixel ((column-1) * 8, (row-1) * 16).
// Each step's events are pushed when the program next waits for input, after the step's check;
// when the steps are used up the run ends.
class ScriptedWindow : public WindowHost {
 public:
  static std::unique_ptr<ScriptedWindow> Open() {
    std::string error;
    WindowHost::Options options;
    options.scale = 1;
    std::optional<OpenedWindow> opened = OpenWindow(error, options);
    if (!opened) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    return std::unique_ptr<ScriptedWindow>(new ScriptedWindow(*std::move(opened)));
  }

  ScriptedWindow& step(std::vector<XEvent> events, std::function<void()> check = {}) {
    steps_.push_back({std::move(events), std::move(check)});
    return *this;
  }
  // Called with each frame presented, on the program's own thread.
  void onPresent(std::function<void(const Frame&)> watch) { watch_ = std::move(watch); }

  void pollInput(std::vector<InputEvent>& out, int waitMs) override {
    if (waitMs < 0) {  // waiting for input, with no time limit
      if (next_ == steps_.size()) throw ScriptEnded{};
      Step& step = steps_[next_++];
      if (step.check) step.check();
      testing::Send(*window(), step.events);
    }
    WindowHost::pollInput(out, waitMs);
  }

  void present(const Frame& frame) override {
    if (watch_) watch_(frame);
    WindowHost::present(frame);
  }

 private:
  using WindowHost::WindowHost;
  struct Step {
    std::vector<XEvent> events;
    std::function<void()> check;
  };
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::function<void(const Frame&)> watch_;
};

// The window point in the middle of a cell.
int X(int column) {
  return (column - 1) * kGlyphWidth + 4;
}
int Y(int row) {
  return (row - 1) * kGlyphHeight + 8;
}

std::string PageText(Program& program, int page, int row) {
  return testing::TextAt(program, row, 1, kColumns, page);
}

// A program on the window, with the real files and command shell; its interpreter is /bin/sh.
class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    NEEDS_X_SERVER();
    host = ScriptedWindow::Open();
    ASSERT_TRUE(host);
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      if (!std::string_view(*entry).starts_with("COMSPEC=")) env.emplace_back(*entry);
    }
    env.emplace_back("COMSPEC=" + interpreter);
    program = std::make_unique<Program>(Ports{*host, files, shell, env});
  }

  std::string interpreter = "/bin/sh";
  std::unique_ptr<ScriptedWindow> host;
  DosFileSystem files{"/", "/", ""};
  ProcessShell shell;
  std::unique_ptr<Program> program;
};

std::vector<XEvent> AltB(uint16_t systemLocks = 0) {
  return Key("AB05", kAlt | systemLocks);
}

// The events of all these lists, one after another.
std::vector<XEvent> Joined(std::initializer_list<std::vector<XEvent>> lists) {
  std::vector<XEvent> all;
  for (const auto& list : lists) all.insert(all.end(), list.begin(), list.end());
  return all;
}

bool BoxToolAsksForCorner(Program& program) {
  return PageText(program, kDrawingPage, 22).find("choose FIRST cornor") != std::string::npos;
}

TEST_F(WindowRun, LockKeysAloneReachTheHotKeysAndShiftedCapsLockSwitchesCaps) {
  uint8_t afterAlone = 0xFF;
  host->step(Joined({Key("CAPS"), Key("NMLK"), Key("SCLK")}))
      .step(Key("CAPS", kShift),
            [&] { afterAlone = program->console.ShiftStateByte(); })
      .step(AltB());  // with Caps Lock on, Alt-B is no hot key
  testing::RunScript(*program);
  EXPECT_EQ(afterAlone & 0x70, 0);  // taken: no lock switched
  EXPECT_EQ(program->console.ShiftStateByte() & 0x40, 0x40);
  EXPECT_FALSE(BoxToolAsksForCorner(*program));
}

// The system's lock states are the user's, not the program's, which switched its own off.
TEST_F(WindowRun, AltBStartsTheBoxToolWhateverTheSystemsLockStates) {
  host->step(AltB(kNum | kLock));
  testing::RunScript(*program);
  EXPECT_TRUE(BoxToolAsksForCorner(*program)) << PageText(*program, kDrawingPage, 22);
}

// Text mode types by the program's Caps Lock and Num Lock: off at start whatever the system's,
// and switched by the Caps Lock press that text mode lets through (the system's goes off).
TEST_F(WindowRun, TextModeTypesByTheProgramsLockStates) {
  host->step({Motion(X(10), Y(5))})
      .step(Key("AD05", kAlt | kLock | kNum))
      .step(Key("AC01", kLock | kNum))
      .step(Key("CAPS", kNum))
      .step(Key("AB05", kNum))
      .step(Key("AB03", kNum | kShift))
      // The pad's 4 is the program's Left; the system's Num Lock made it a digit.
      .step(Key("KP4", kNum))
      .step(Key("AB02", kNum))
      .step(Key("ESC", kNum));
  testing::RunScript(*program);
  EXPECT_EQ(PageText(*program, kDrawingPage, 5).substr(9, 4), "aBX ");
  EXPECT_EQ(program->console.ShiftStateByte() & 0x60, 0);  // text mode ends with Caps Lock off
}

TEST_F(WindowRun, APaintStrokeDrawsTheCurrentCharacterAndTheWindowShowsItsGlyph) {
  // The character is picked from the palette, then painted.
  host->step({Motion(X(5), Y(22))})
      .step({Button(true, 1, X(5), Y(22))})
      .step({Button(false, 1, X(5), Y(22))})
      .step({Motion(X(10), Y(5))})
      .step({Button(true, 1, X(10), Y(5))})
      .step({Motion(X(11), Y(5), kButton1)})
      .step({Motion(X(12), Y(5), kButton1)})
      .step({Button(false, 1, X(12), Y(5))})
      .step({Motion(X(40), Y(12))});
  testing::RunScript(*program);
  ASSERT_EQ(program->currentChar.size(), 1u);
  const auto code = static_cast<uint8_t>(program->currentChar[0]);
  for (int column = 10; column <= 12; ++column) {
    EXPECT_EQ(program->console.cellAt(kDrawingPage, 5, column).ch, code) << column;
  }
  EXPECT_EQ(program->console.cellAt(kDrawingPage, 5, 13).ch, ' ');
  const Cell painted = program->console.cellAt(kDrawingPage, 5, 11);
  const VgaFont& font = testing::TestFont();
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      uint32_t expected = font.pixel(code, x, y) ? kVgaColours[painted.attr & 0x0F]
                                                 : kVgaColours[(painted.attr >> 4) & 7];
      ASSERT_EQ(host->painter().pixel(10 * kGlyphWidth + x, 4 * kGlyphHeight + y), expected)
          << x << "," << y;
    }
  }
}

// A touchpad tap gives the press and the release in one poll: the click still picks and paints,
// with the pointer moved to the cell first or not.
TEST_F(WindowRun, AQuickClickPicksAndPaints) {
  auto tap = [](int column, int row) {
    return std::vector<XEvent>{Button(true, 1, X(column), Y(row)),
                               Button(false, 1, X(column), Y(row))};
  };
  host->step({Motion(X(5), Y(22))})
      .step(tap(5, 22))
      .step({Motion(X(10), Y(5))})
      .step(tap(10, 5))
      .step(tap(20, 8))  // no motion before it
      .step({Motion(X(40), Y(12))});
  testing::RunScript(*program);
  ASSERT_EQ(program->currentChar.size(), 1u);
  const auto code = static_cast<uint8_t>(program->currentChar[0]);
  EXPECT_NE(code, ' ');
  EXPECT_EQ(program->console.cellAt(kDrawingPage, 5, 10).ch, code);
  EXPECT_EQ(program->console.cellAt(kDrawingPage, 8, 20).ch, code);
  EXPECT_EQ(program->console.cellAt(kDrawingPage, 5, 11).ch, ' ');
}

// With CELBOX_TRACE set, the window's events go to the trace as the program reads them. (The
// trace stays open for the rest of the process, whose other tests then write to a removed file.)
TEST_F(WindowRun, TheTraceHasTheWindowsEvents) {
  std::string path =
      (std::filesystem::temp_directory_path() / "celbox-window-trace-XXXXXX").string();
  const int fd = mkstemp(path.data());
  ASSERT_GE(fd, 0);
  close(fd);
  setenv("CELBOX_TRACE", path.c_str(), 1);
  std::string error;
  ASSERT_TRUE(trace::Start(error)) << error;
  unsetenv("CELBOX_TRACE");
  host->step({Motion(X(10), Y(5))}).step(AltB()).step({Button(true, 1, X(10), Y(5))});
  testing::RunScript(*program);
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  std::remove(path.c_str());
  for (const char* line : {"window mouse motion button=-1 column=10 row=5",
                           "window key scan=30 mods=08 char=0 without-locks",
                           "window mouse press button=0 column=10 row=5"}) {
    EXPECT_NE(text.str().find(line), std::string::npos) << line << "\n" << text.str();
  }
}

TEST_F(WindowRun, TheShellRunsOnItsPageAndExitComesBackToTheDrawing) {
  bool typed = false, sawNotice = false, sawOutput = false, sawPadKeys = false;
  std::string lastShell;
  host->onPresent([&](const Frame& frame) {
    if (FrameRow(frame, 1).starts_with("NOTE: Do not enter CELBOX to return to program.")) {
      sawNotice = sawNotice || FrameRow(frame, 2).starts_with("Enter EXIT to return to CelBox");
      if (!typed) {
        // Typed ahead into the interpreter, which is about to start.
        typed = true;
        // The pad's 4 goes as Left where no digit comes with it (Num Lock off), else as the 4.
        // The euro sign is typed on a key bound to it for the test, as the keymap lacks it.
        testing::Send(*host->window(),
                      Joined({Typed("echo out-"), Key(testing::BindEuroSign(*host->window())),
                              Typed("-put|tr - ="), Key("RTRN"),
                              Typed("read x;echo \"$x\"|od -tx1"),
                              Key("RTRN"), Key("KP4"), Key("KP4", kNum), Key("RTRN"),
                              Typed("exit"), Key("RTRN")}));
      }
    }
    if (FrameRow(frame, 1).starts_with("NOTE")) {
      lastShell.clear();
      for (int row = 1; row <= 8; ++row) lastShell += FrameRow(frame, row) + "\n";
    }
    // The euro sign has no code page 437 form. The output differs from the command, whose echo
    // the keys typed ahead may cut anywhere.
    for (int row = 1; row <= kRows; ++row) {
      std::string text = FrameRow(frame, row);
      sawOutput = sawOutput || text.find("out=?=put") != std::string::npos;
      sawPadKeys = sawPadKeys || text.find(" 1b 5b 44 34") != std::string::npos;
    }
  });
  host->step(Key("FK03"));
  testing::RunScript(*program);
  EXPECT_TRUE(sawNotice);
  EXPECT_TRUE(sawOutput) << lastShell;
  EXPECT_TRUE(sawPadKeys) << lastShell;
  EXPECT_EQ(program->console.visiblePage(), kDrawingPage);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The interpreter's screen is kept from one F3 to the next, as a terminal's own screen is: the
// second run shows what the first left, with that F3's notice lines below it once.
TEST_F(WindowRun, TheNextShellShowsWhatTheLastLeftAndItsNoticeOnce) {
  const std::string note = "NOTE: Do not enter CELBOX to return to program.";
  int run = 1;
  bool typed[3] = {};
  std::vector<std::string> secondStart;
  host->onPresent([&](const Frame& frame) {
    // The interpreter's screen, not the shell page before it: it shows its cursor.
    if (!frame.cursorShown) return;
    int notices = 0;
    for (int row = 1; row <= kRows; ++row) notices += Contains(FrameRow(frame, row), note);
    if (notices != run || typed[run]) return;
    typed[run] = true;
    if (run == 2) {
      for (int row = 1; row <= kRows; ++row) secondStart.push_back(FrameRow(frame, row));
    }
    std::vector<XEvent> keys = Joined({Typed("exit"), Key("RTRN")});
    if (run == 1) keys = Joined({Typed("echo first-run"), Key("RTRN"), keys});
    testing::Send(*host->window(), keys);
  });
  host->step(Key("FK03")).step(Key("FK03"), [&] {
    run = 2;
  });
  testing::RunScript(*program);
  ASSERT_FALSE(secondStart.empty());
  std::vector<int> noticeRows;
  int outputRow = 0;
  for (int row = 1; row <= kRows; ++row) {
    const std::string& text = secondStart[row - 1];
    if (Contains(text, note)) noticeRows.push_back(row);
    if (Contains(text, "first-run") && !Contains(text, "echo")) outputRow = row;
  }
  ASSERT_EQ(noticeRows.size(), 2u);
  EXPECT_EQ(noticeRows[0], 1);
  EXPECT_GT(outputRow, noticeRows[0]);
  EXPECT_LT(outputRow, noticeRows[1]);
  EXPECT_TRUE(secondStart[noticeRows[1]].starts_with("Enter EXIT to return to CelBox"))
      << "the notice's second line at the start of the next row";
  EXPECT_EQ(program->console.visiblePage(), kDrawingPage);
}

TEST_F(WindowRun, AnInterpreterThatCannotStartIsSurvived) {
  program.reset();
  host.reset();
  interpreter = "/nonexistent/sh";
  SetUp();
  host->step(Key("FK03"));
  EXPECT_FALSE(testing::RunScript(*program).exited);
  EXPECT_EQ(program->console.visiblePage(), kDrawingPage);
}

// The window closed, or an ending signal: the program ends by its own way out, with the status
// of the signal (a closed window is a hangup).
TEST_F(WindowRun, ClosingTheWindowOrASignalEndsTheProgramFromOutside) {
  struct Case {
    const char* name;
    std::function<void()> end;
    int status;
  };
  const Case cases[] = {
      {"closed",
       [this] { testing::Send(*host->window(), {testing::DeleteWindow(*host->window())}); },
       128 + SIGHUP},
      {"SIGTERM", [] { raise(SIGTERM); }, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    // One window at a time: the last one goes before the next opens.
    program.reset();
    host.reset();
    SetUp();
    host->step({}, c.end).step({});
    testing::RunResult result = testing::RunScript(*program);
    EXPECT_TRUE(result.exited) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
  }
}

// The program draws its own pointer on the screen; the system's shows only beside it.
TEST(WindowHost, TheSystemPointerIsHiddenOverTheScreenOnly) {
  NEEDS_X_SERVER();
  auto host = ScriptedWindow::Open();
  ASSERT_TRUE(host);
  host->present(Frame{});
  struct Case {
    int x, y;
    bool hidden;
  };
  const Case cases[] = {
      {X(40), Y(12), true}, {kScreenWidth + 4, Y(12), false},
      {X(1), Y(1), true},   {X(1), -3, false},
      {X(80), Y(25), true}, {-1, Y(25), false},
  };
  std::vector<InputEvent> events;
  for (const Case& c : cases) {
    testing::Send(*host->window(), {Motion(c.x, c.y)});
    host->WindowHost::pollInput(events, 0);
    EXPECT_EQ(host->pointerHidden(), c.hidden) << c.x << "," << c.y;
  }
}

// A look for input before the first frame is out leaves the window's events for after it.
TEST(WindowHost, InputWaitsForTheFirstFrame) {
  NEEDS_X_SERVER();
  auto host = ScriptedWindow::Open();
  ASSERT_TRUE(host);
  testing::Send(*host->window(), {Motion(X(3), Y(2))});
  std::vector<InputEvent> events;
  host->WindowHost::pollInput(events, 0);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(host->framesShown(), 0);
  host->present(Frame{});
  EXPECT_EQ(host->framesShown(), 1);
  host->WindowHost::pollInput(events, 0);
  ASSERT_EQ(events.size(), 1u);
  const auto* mouse = std::get_if<MouseEvent>(&events[0]);
  ASSERT_NE(mouse, nullptr);
  EXPECT_EQ(mouse->column, 3);
  EXPECT_EQ(mouse->row, 2);
}

// Where the window's pixels on the server differ from the painter's screen at the layout's
// scale and place, with black around it: the first such pixel, or an empty text.
std::string WindowMismatch(WindowHost& host) {
  XWindow& x = *host.window();
  std::vector<uint32_t> pixels = testing::WindowPixels(x);
  if (pixels.empty()) return "the window's pixels could not be read";
  const Layout layout = host.layout();
  for (int y = 0; y < x.height(); ++y) {
    for (int column = 0; column < x.width(); ++column) {
      int sx = (column - layout.x) / layout.scale, sy = (y - layout.y) / layout.scale;
      bool onScreen =
          column >= layout.x && y >= layout.y && sx < kScreenWidth && sy < kScreenHeight;
      uint32_t expected = onScreen ? host.painter().pixel(sx, sy) & 0xFFFFFF : 0;
      if ((pixels[static_cast<std::size_t>(y) * x.width() + column] & 0xFFFFFF) != expected) {
        return "at " + std::to_string(column) + "," + std::to_string(y) + " of " +
               std::to_string(x.width()) + "x" + std::to_string(x.height());
      }
    }
  }
  return "";
}

// The window leaves the environment as it found it: the shell of F3 sees the one the program
// was started with.
TEST(WindowHost, TheEnvironmentIsGivenBackOnceTheWindowIsOpen) {
  NEEDS_X_SERVER();
  ASSERT_EQ(std::getenv("XCOMPOSECACHE"), nullptr);
  ASSERT_EQ(std::getenv("XCOMPOSEFILE"), nullptr);
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::string busBefore = bus ? bus : "(none)";
  std::string error;
  std::unique_ptr<WindowHost> host = WindowHost::Open(error, {});
  ASSERT_TRUE(host) << error;
  EXPECT_EQ(std::getenv("XCOMPOSECACHE"), nullptr);
  EXPECT_EQ(std::getenv("XCOMPOSEFILE"), nullptr);
  bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_EQ(bus ? bus : "(none)", busBefore);
}

TEST(WindowHost, TheWindowShowsTheScreenAtItsScaleWithBlackAround) {
  NEEDS_X_SERVER();
  std::string error;
  WindowHost::Options options;
  options.scale = 2;
  std::unique_ptr<WindowHost> host = WindowHost::Open(error, options);
  ASSERT_TRUE(host) << error;
  Frame frame;
  for (int column = 0; column < kColumns; ++column) frame.cells[0][column] = {219, 0x0F};
  frame.cells[24][79] = {'Z', 0x4E};
  host->present(frame);
  std::vector<InputEvent> events;
  host->pollInput(events, 0);
  EXPECT_EQ(host->layout(), (Layout{2, 0, 0}));
  EXPECT_EQ(WindowMismatch(*host), "");

  // A larger window: the screen in the middle, the rest black.
  auto resize = [&](int width, int height) {
    testing::Resize(*host->window(), width, height);
    host->pollInput(events, 0);
  };
  resize(1400, 900);
  EXPECT_EQ(host->layout(), (Layout{2, 60, 50}));
  EXPECT_EQ(WindowMismatch(*host), "");

  // Three times the screen, and a window too small for it, which shows its top left part.
  resize(2000, 1300);
  EXPECT_EQ(host->layout(), (Layout{3, 40, 50}));
  EXPECT_EQ(WindowMismatch(*host), "");
  resize(600, 380);
  EXPECT_EQ(host->layout(), (Layout{1, -20, -10}));
  EXPECT_EQ(WindowMismatch(*host), "");
  resize(1400, 900);

  // Changed cells alone are sent, and land in their place.
  frame.cells[12][40] = {'x', 0x1F};
  frame.cells[24][79] = {219, 0x0A};
  const int shown = host->framesShown();
  host->present(frame);
  EXPECT_EQ(host->framesShown(), shown + 1);
  EXPECT_EQ(WindowMismatch(*host), "");
}

// The urgency hint of the window's WM_HINTS, as the window manager reads it.
bool Urgent(const XWindow& x) {
  xcb_get_property_reply_t* hints = xcb_get_property_reply(
      x.connection(),
      xcb_get_property(x.connection(), 0, x.window(), XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9),
      nullptr);
  bool urgent = hints != nullptr && xcb_get_property_value_length(hints) >= 4 &&
                (*static_cast<const uint32_t*>(xcb_get_property_value(hints)) & (1u << 8)) != 0;
  std::free(hints);
  return urgent;
}

// The bell asks for the user where the window is not the one typed into, for a moment.
TEST(WindowHost, TheBellAsksForTheUserForAMoment) {
  NEEDS_X_SERVER();
  auto host = ScriptedWindow::Open();
  ASSERT_TRUE(host);
  host->present(Frame{});
  std::vector<InputEvent> events;
  host->WindowHost::pollInput(events, 0);
  EXPECT_FALSE(Urgent(*host->window()));
  host->bell();
  EXPECT_TRUE(Urgent(*host->window()));
  host->WindowHost::pollInput(events, 1500);
  EXPECT_FALSE(Urgent(*host->window()));
}

TEST(WindowHost, AnIdleWaitWakesOnlyForTheBlinkOfWhatIsShown) {
  NEEDS_X_SERVER();
  auto host = ScriptedWindow::Open();
  ASSERT_TRUE(host);
  std::vector<InputEvent> events;
  Frame still;
  host->present(still);
  // What the window reports about itself once opened comes first.
  host->WindowHost::pollInput(events, 100);
  int wakeUps = host->wakeUps(), frames = host->framesShown();
  host->WindowHost::pollInput(events, 300);
  EXPECT_EQ(host->wakeUps() - wakeUps, 1);  // the deadline, nothing else
  EXPECT_EQ(host->framesShown(), frames);

  Frame blinking = still;
  blinking.cells[0][0] = {'A', 0x87};
  host->present(blinking);
  frames = host->framesShown();
  const int64_t start = host->monotonicMs();
  host->WindowHost::pollInput(events, 500);
  const int64_t elapsed = host->monotonicMs() - start;
  // One frame for each turn of the 229 ms phase in the time the wait really took (a loaded
  // machine may wake it late), and at least the one turn that half a second always holds.
  const int shown = host->framesShown() - frames;
  EXPECT_GE(shown, 1);
  EXPECT_LE(shown, static_cast<int>(elapsed / 229) + 1);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace celbox
