// The window on a real X server (Xvfb), driven by xdotool as a user would drive it; skipped where
// either is missing.
#include "support/x_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/scratch_directory.h"

namespace celbox::testing {
namespace {

// The window point in the middle of cell (column, row) at the default scale of 2.
std::string At(int column, int row) {
  return std::to_string(((column - 1) * 8 + 4) * 2) + " " +
         std::to_string(((row - 1) * 16 + 8) * 2);
}

void Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The window's cells as the server shows them, read by a client of the test's own. Each step of
// a test waits for what it shows: a key the window has read may still wait in the program's key
// buffer, and a signal then would end the program before it acts.
class ShownCells {
 public:
  ShownCells(const std::string& display, const std::string& window)
      : connection_(xcb_connect(display.c_str(), nullptr)),
        window_(static_cast<xcb_window_t>(std::strtoul(window.c_str(), nullptr, 10))) {}
  ~ShownCells() { xcb_disconnect(connection_); }
  ShownCells(const ShownCells&) = delete;
  ShownCells& operator=(const ShownCells&) = delete;

  // The shape of the character in cell (column, row) at the default scale of 2: its pixels
  // unlike the cell's top left one, which the letters and lines these tests look at leave
  // blank. The same character has the same shape in any colours, the pointer's reversed ones
  // among them. Empty while the window cannot be read.
  std::vector<bool> shape(int column, int row) const {
    std::vector<bool> out;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_,
                      static_cast<int16_t>((column - 1) * kCellWidth),
                      static_cast<int16_t>((row - 1) * kCellHeight), kCellWidth, kCellHeight, ~0u),
        nullptr);
    if (image != nullptr && xcb_get_image_data_length(image) == kCellWidth * kCellHeight * 4) {
      std::vector<uint32_t> pixels(kCellWidth * kCellHeight);
      std::memcpy(pixels.data(), xcb_get_image_data(image), pixels.size() * 4);
      for (uint32_t pixel : pixels) out.push_back((pixel & 0xFFFFFF) != (pixels[0] & 0xFFFFFF));
    }
    std::free(image);
    return out;
  }
  // The shapes of the cells from `from` to `to` on `row`, one after the other.
  std::vector<bool> shapes(int from, int to, int row) const {
    std::vector<bool> out;
    for (int column = from; column <= to; ++column) {
      std::vector<bool> cell = shape(column, row);
      out.insert(out.end(), cell.begin(), cell.end());
    }
    return out;
  }
  bool blank(int column, int row) const {
    std::vector<bool> s = shape(column, row);
    return s.empty() || std::find(s.begin(), s.end(), true) == s.end();
  }

  // What failed, and which cells show something, row by row ('#'), for a failure's message.
  std::string map(const std::string& what) const {
    std::string out = what + "\n";
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) out += blank(column, row) ? '.' : '#';
      out += '\n';
    }
    return out;
  }

  // Reads the window until `shown` holds, for up to 20 seconds.
  static bool waitUntil(const std::function<bool()>& shown) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!shown()) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  static constexpr int kCellWidth = 16, kCellHeight = 32;
  xcb_connection_t* connection_;
  xcb_window_t window_;
};

// The cell of the screen that shows `code` in a window just started: the palette's top line
// from 128 on, the status line's "erase" and "ascii" for the few letters the tests type.
std::pair<int, int> ShownAt(uint8_t code) {
  if (code >= 128 && code < 128 + 62) return {code - 127, 22};
  if (code == 'a') return {23, 24};
  if (code == 'c') return {25, 24};
  if (code == 'e') return {17, 24};
  return {0, 0};
}

TEST(WindowOnX, MouseAndKeysDrawAndASignalKeepsTheDrawing) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  ScratchDirectory scratch("x");
  const std::string& directory = scratch.path();
  ASSERT_FALSE(directory.empty());
  std::string errors = directory + "/stderr";
  int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t program =
      StartProcess({CELBOX_BINARY, "--window"}, x.clientEnvironment(), errorFile, directory);
  close(errorFile);
  ASSERT_GT(program, 0);

  std::string window = x.xdotool("search --sync --name '^CelBox$'");
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty()) << "no window";
  ShownCells cells(x.display(), window);
  // The status line's "ascii": its letters are the shapes the typed ones must have.
  auto letter = [&](char c) { return cells.shape(c == 'a' ? 23 : 25, 24); };
  ASSERT_TRUE(ShownCells::waitUntil([&] { return !cells.blank(23, 24); }))
      << cells.map("nothing shown");
  const std::string on = "mousemove --window " + window + " ";
  x.xdotool(on + At(5, 22) + " click 1");  // the palette's fifth character
  x.xdotool(on + At(10, 5) + " mousedown 1 sleep 0.1 " + on + At(11, 5) + " sleep 0.1 " + on +
            At(12, 5) + " sleep 0.1 mouseup 1");
  ASSERT_TRUE(ShownCells::waitUntil([&] {
    return !cells.blank(10, 5) && !cells.blank(11, 5) && !cells.blank(12, 5);
  })) << cells.map("no painting");
  // The box tool asks for each corner where the palette's top line was; once the box is drawn
  // the palette is back.
  const std::vector<bool> palette = cells.shape(23, 22);
  x.xdotool("key --window " + window + " Caps_Lock");  // alone: taken, no lock switched
  x.xdotool("key --window " + window + " alt+b");
  ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shape(23, 22) != palette; }))
      << cells.map("no box tool");
  const std::vector<bool> first = cells.shape(30, 22);  // "FIRST", then "SECOND"
  x.xdotool(on + At(20, 8) + " click 1");
  ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shape(30, 22) != first; }))
      << cells.map("no first corner");
  x.xdotool(on + At(30, 12) + " click 1");
  ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shape(23, 22) == palette; }))
      << cells.map("no box");
  // Text mode starts where the drawing last saw the pointer, which the status line shows.
  const std::vector<bool> boxCorner = cells.shapes(38, 48, 24);
  x.xdotool(on + At(40, 15));
  ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shapes(38, 48, 24) != boxCorner; }))
      << cells.map("the pointer was not seen");
  // Text mode with the server's Caps Lock on since the press above and its Num Lock switched on
  // by a press the program takes too: the letters come small, the pad's 4 is Left.
  const std::vector<bool> paletteBelow = cells.shape(23, 23);
  x.xdotool("key --window " + window + " alt+t");
  // Text mode says so on the palette's lower line.
  ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shape(23, 23) != paletteBelow; }))
      << cells.map("no text mode");
  x.xdotool("key --window " + window + " a b Num_Lock KP_4 c Escape");
  // The typed letters, read while the window shows something, under the pointer.
  ASSERT_TRUE(ShownCells::waitUntil([&] {
    std::vector<bool> a = letter('a'), c = letter('c');
    return !a.empty() && !c.empty() && cells.shape(40, 15) == a && cells.shape(41, 15) == c;
  })) << cells.map("the letters were not typed");
  kill(program, SIGTERM);
  EXPECT_EQ(WaitForExit(program, 10), 128 + SIGTERM);

  std::ifstream rescue(directory + "/RESCUE.CBX", std::ios::binary);
  std::stringstream content;
  content << rescue.rdbuf();
  std::vector<std::string> rows;
  std::string text = content.str();
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    rows.push_back(text.substr(start, end - start));
  }
  ASSERT_GE(rows.size(), 15u) << text;
  const std::string painted = rows[4];
  ASSERT_EQ(painted.size(), 12u) << painted;
  const char brush = painted[9];
  EXPECT_NE(brush, ' ');
  EXPECT_EQ(painted, std::string(9, ' ') + std::string(3, brush));
  // The box from (20, 8) to (30, 12), drawn with the same character.
  EXPECT_EQ(rows[7], std::string(19, ' ') + std::string(11, brush));
  EXPECT_EQ(rows[9], std::string(19, ' ') + brush + std::string(9, ' ') + brush);
  EXPECT_EQ(rows[11], std::string(19, ' ') + std::string(11, brush));
  EXPECT_EQ(rows[14], std::string(39, ' ') + "ac");
}

// The window program in a scratch directory of its own on a server of its own, its standard
// error kept in a file there.
class WindowProgram {
 public:
  // `shellPrefix`: shell words run before the program (a trap, say), which then execs it.
  explicit WindowProgram(const XServer& x, std::vector<std::string> environment = {},
                         const std::string& shellPrefix = {}) {
    if (directory_.empty()) return;
    std::vector<std::string> env = x.clientEnvironment();
    env.insert(env.end(), environment.begin(), environment.end());
    int errorFile =
        open((directory_ + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::string program = std::string(CELBOX_BINARY) + " --window";
    pid_ = StartProcess({"/bin/sh", "-c", shellPrefix + " exec " + program}, env, errorFile,
                        directory_);
    close(errorFile);
  }
  ~WindowProgram() {
    if (pid_ > 0 && waitExit(0) < 0) {
      kill(pid_, SIGKILL);
      waitExit(5);
    }
  }
  pid_t pid() const { return pid_; }
  // Its exit status, 128 + signal, or -1 while it runs on after `seconds`.
  int waitExit(double seconds) {
    if (status_ < 0) status_ = WaitForExit(pid_, seconds);
    return status_;
  }
  const std::string& directory() const { return directory_; }
  std::string file(const std::string& name) const {
    std::ifstream in(directory_ + "/" + name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

 private:
  ScratchDirectory scratch_{"x"};
  const std::string directory_ = scratch_.path();
  pid_t pid_ = -1;
  int status_ = -1;
};

// The id of the program's window once it shows, "" when it does not.
std::string WindowOf(const XServer& x) {
  std::string window = x.xdotool("search --sync --name '^CelBox$'");
  return window.substr(0, window.find('\n'));
}

// Picks the palette's first character and paints it at (3, 2): a drawing to keep, shown before
// this returns.
void PaintACell(const XServer& x, const std::string& window) {
  ShownCells cells(x.display(), window);
  ASSERT_TRUE(ShownCells::waitUntil([&] { return !cells.blank(1, 22); }))
      << cells.map("no palette");
  const std::vector<bool> first = cells.shape(1, 22);
  const std::string on = "mousemove --window " + window + " ";
  x.xdotool(on + At(1, 22) + " click 1");
  x.xdotool(on + At(3, 2) + " click 1");
  ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shape(3, 2) == first; }))
      << cells.map("not painted");
}

// The rows of a drawing file, without their line ends.
std::vector<std::string> RowsOf(const std::string& drawing) {
  std::vector<std::string> rows;
  for (std::size_t from = 0, end; (end = drawing.find("\r\n", from)) != std::string::npos;
       from = end + 2) {
    rows.push_back(drawing.substr(from, end - from));
  }
  return rows;
}

// Dead keys and the Compose key type their character through the compose table of the locale,
// in text mode and in the name field, with a session bus named or not (the window asks it
// nothing), and with a table of the user's own. The keys the keymap lacks are bound by xdotool
// for the moment it types them: the window follows the keymap's changes. Each start runs twice.
// A case of dead keys and the Compose key: its own X server, so that the cases run side by side.
struct ComposeCase {
  const char* name;
  enum class Bus { kNone, kDead } bus;
  bool ownTable;  // XCOMPOSEFILE names a table of the test's own
  const char* keys;
  bool named;            // typed in the name field of a save, else in text mode
  std::string expected;  // row 15 of the drawing from column 40, or the file saved
};

// The case by its name in a failure's report.
void PrintTo(const ComposeCase& c, std::ostream* out) {
  *out << c.name;
}

class ComposeOnX : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeOnX, DeadKeysAndTheComposeKeyTypeTheirCharacters) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  const ComposeCase& c = GetParam();
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  ScratchDirectory scratch("home");
  const std::string& home = scratch.path();
  ASSERT_FALSE(home.empty());
  const std::string ownTable = home + "/compose";
  std::ofstream(ownTable) << "<Multi_key> <x> <x> : \"\u00e7\"\n";
  const std::string prefix = c.bus == ComposeCase::Bus::kNone
                                 ? "unset DBUS_SESSION_BUS_ADDRESS;"
                                 : "DBUS_SESSION_BUS_ADDRESS=unix:path=" + home +
                                       "/no-bus; export "
                                       "DBUS_SESSION_BUS_ADDRESS;";
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::vector<std::string> environment = {"LC_ALL=C.UTF-8", "HOME=" + home};
    if (c.ownTable) environment.push_back("XCOMPOSEFILE=" + ownTable);
    WindowProgram program(x, environment, prefix);
    const std::string window = WindowOf(x);
    ASSERT_FALSE(window.empty()) << "no window";
    Pause();
    const std::string keys = "key --window " + window + " ";
    if (c.named) {
      // The file menu asks on the status line, then the name field opens below the palette.
      ShownCells cells(x.display(), window);
      ASSERT_TRUE(ShownCells::waitUntil([&] { return !cells.blank(23, 24); }))
          << cells.map("nothing shown");
      const std::vector<bool> status = cells.shape(23, 24);
      x.xdotool(keys + "F5");
      ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shape(23, 24) != status; }))
          << cells.map("no file menu");
      const std::vector<bool> belowPalette = cells.shape(29, 23);
      x.xdotool(keys + "s");
      ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shape(29, 23) != belowPalette; }))
          << cells.map("no name field");
      x.xdotool(keys + c.keys + " Return");
      // The name stays in view half a second before the file is written.
      const std::string saved = program.directory() + "/" + c.expected;
      for (int wait = 0; wait < 50 && !std::filesystem::exists(saved); ++wait) Pause();
    } else {
      // As the drawing test above: text mode once the drawing has seen the pointer, then the
      // characters typed until they show, in the shapes they have on the screen elsewhere.
      ShownCells cells(x.display(), window);
      ASSERT_TRUE(ShownCells::waitUntil([&] { return !cells.blank(23, 24); }))
          << cells.map("nothing shown");
      const std::vector<bool> position = cells.shapes(38, 48, 24);
      x.xdotool("mousemove --window " + window + " " + At(40, 15));
      ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shapes(38, 48, 24) != position; }))
          << cells.map("the pointer was not seen");
      const std::vector<bool> paletteBelow = cells.shape(23, 23);
      x.xdotool(keys + "alt+t");
      ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shape(23, 23) != paletteBelow; }))
          << cells.map("no text mode");
      x.xdotool(keys + c.keys + " Escape");
      ASSERT_TRUE(ShownCells::waitUntil([&] {
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
          auto [column, row] = ShownAt(static_cast<uint8_t>(c.expected[i]));
          std::vector<bool> wanted = cells.shape(column, row);
          if (wanted.empty() || cells.shape(40 + static_cast<int>(i), 15) != wanted) return false;
        }
        return true;
      })) << cells.map("not typed");
    }
    Pause();
    Pause();
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitExit(10), 128 + SIGTERM);
    if (c.named) {
      // The name as the PC spells it, in UTF-8 on Linux.
      EXPECT_TRUE(std::filesystem::exists(program.directory() + "/" + c.expected));
    } else {
      const std::vector<std::string> rows = RowsOf(program.file("RESCUE.CBX"));
      ASSERT_GE(rows.size(), 15u);
      EXPECT_EQ(rows[14], std::string(39, ' ') + c.expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    WindowOnX, ComposeOnX,
    ::testing::Values(
        ComposeCase{"ADeadKey", ComposeCase::Bus::kNone, false, "dead_acute e", false, "\x82"},
        // A sequence the table lacks types nothing; the key after it is itself again.
        ComposeCase{"TheComposeKeyASequenceTheTableLacksALetter", ComposeCase::Bus::kNone, false,
                    "Multi_key apostrophe e dead_acute q a", false,
                    "\x82"
                    "a"},
        ComposeCase{"ADeadKeyWithABusToAskFirst", ComposeCase::Bus::kDead, false, "dead_acute e",
                    false, "\x82"},
        ComposeCase{"TheUsersOwnTable", ComposeCase::Bus::kNone, true, "Multi_key x x e", false,
                    "\x87"
                    "e"},
        ComposeCase{"ADeadKeyInTheNameField", ComposeCase::Bus::kNone, false, "dead_acute e", true,
                    "\u00e9.CBX"}),
    [](const ::testing::TestParamInfo<ComposeCase>& info) { return std::string(info.param.name); });

// Stuck in a print to a command that never reads, the window program still ends at once when
// asked, and keeps the drawing.
TEST(WindowOnX, AStuckPrintGivesWayToAnEndFromOutside) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WindowProgram program(x, {"CELBOX_LPT1=|echo $$ > command.pid; exec sleep 1000"});
  ASSERT_GT(program.pid(), 0);
  std::string window = WindowOf(x);
  ASSERT_FALSE(window.empty()) << "no window";
  Pause();
  PaintACell(x, window);
  x.xdotool("key --window " + window + " F5");
  Pause();
  x.xdotool("key --window " + window + " p");
  for (int i = 0; i < 100 && program.file("command.pid").empty(); ++i) Pause();
  ASSERT_FALSE(program.file("command.pid").empty()) << "the print did not start";
  Pause();  // the page is in the pipe, the program waits for it to be read
  kill(program.pid(), SIGTERM);
  // Well before the printer's own deadline of ten seconds, yet loose enough for a busy machine.
  EXPECT_EQ(program.waitExit(5), 128 + SIGTERM);
  EXPECT_TRUE(program.file("RESCUE.CBX").starts_with("\r\n  \x80\r\n")) << program.file("stderr");
}

// The window is drawn by the program's own painter: no OpenGL library is loaded (on a machine
// without a GPU that is a software rasteriser with a thread a core), nor any of sound, and the
// program runs in a thread or two.
TEST(WindowOnX, DrawsWithoutOpenGLInAFewThreads) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WindowProgram program(x);
  ASSERT_GT(program.pid(), 0);
  std::string window = WindowOf(x);
  ASSERT_FALSE(window.empty()) << "no window";
  Pause();
  PaintACell(x, window);  // drawn on since the first frame
  const std::string proc = "/proc/" + std::to_string(program.pid());
  std::ifstream maps(proc + "/maps");
  std::string line;
  int mapped = 0;
  while (std::getline(maps, line)) {
    ++mapped;
    for (const char* unwanted : {"libGL", "libEGL", "libGLX", "libgallium", "swrast", "llvmpipe",
                                 "libasound", "libpulse", "libsndfile", "libpipewire",
                                 "libwayland", "libdbus"}) {
      EXPECT_EQ(line.find(unwanted), std::string::npos) << line;
    }
  }
  EXPECT_GT(mapped, 0) << "no maps read";
  std::ifstream status(proc + "/status");
  int threads = 0;
  while (std::getline(status, line)) {
    if (line.starts_with("Threads:")) threads = std::stoi(line.substr(8));
  }
  EXPECT_GE(threads, 1);
  EXPECT_LE(threads, 2);
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.waitExit(5), 128 + SIGTERM);
}

// Started with SIGHUP ignored (as nohup leaves it), the window program keeps it ignored.
TEST(WindowOnX, AHangUpIgnoredAtStartStaysIgnored) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WindowProgram program(x, {}, "trap '' HUP;");
  ASSERT_GT(program.pid(), 0);
  ASSERT_FALSE(WindowOf(x).empty()) << "no window";
  kill(program.pid(), SIGHUP);
  EXPECT_EQ(program.waitExit(1), -1) << "ended by the hangup";
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.waitExit(5), 128 + SIGTERM);
}

// The X server goes away under the window: the drawing is kept before the process goes, and
// standard error says what happened and where the drawing is.
TEST(WindowOnX, ADisplayThatGoesAwayKeepsTheDrawing) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WindowProgram program(x);
  ASSERT_GT(program.pid(), 0);
  std::string window = WindowOf(x);
  ASSERT_FALSE(window.empty()) << "no window";
  Pause();
  PaintACell(x, window);
  x.stop();
  EXPECT_EQ(program.waitExit(5), 1);
  EXPECT_TRUE(program.file("RESCUE.CBX").starts_with("\r\n  \x80\r\n"));
  EXPECT_EQ(program.file("stderr"),
            "celbox: the connection to the display was lost\n"
            "celbox: the unsaved drawing was written to RESCUE.CBX\n");
}

// Signals 32 and 33, which the C library keeps for its threads (the window program has some),
// end the window program from outside as any other does: the drawing kept, 128 + the signal.
TEST(WindowOnX, TheSignalsTheCLibraryKeepsEndItAsTheOthersDo) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  for (int sig : {32, 33}) {
    SCOPED_TRACE(sig);
    WindowProgram program(x);
    ASSERT_GT(program.pid(), 0);
    std::string window = WindowOf(x);
    ASSERT_FALSE(window.empty()) << "no window";
    Pause();
    PaintACell(x, window);
    kill(program.pid(), sig);
    EXPECT_EQ(program.waitExit(5), 128 + sig);
    EXPECT_TRUE(program.file("RESCUE.CBX").starts_with("\r\n  \x80\r\n")) << program.file("stderr");
  }
}

}  // namespace
}  // namespace celbox::testing

namespace celbox::testing {
namespace {

// The window point `dy` pixels of the VGA's 16 into cell (column, row), at the scale of 2.
std::string IntoCell(int column, int row, int dy) {
  return std::to_string(((column - 1) * 8 + 4) * 2) + " " +
         std::to_string(((row - 1) * 16 + dy) * 2);
}

// Half-block painting in the window: the pixel under the pointer chooses the dot.
TEST(WindowOnX, HalfBlocksPaintTheHalfOfTheCellUnderThePointer) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WindowProgram program(x);
  const std::string window = WindowOf(x);
  ASSERT_FALSE(window.empty()) << "no window";
  Pause();
  const std::string on = "mousemove --window " + window + " ";
  const std::string keys = "key --window " + window + " ";
  // Each click waits until its cell shows it: the next one or the menu key could otherwise be
  // taken first. (The mode itself shows nothing.)
  ShownCells cells(x.display(), window);
  auto clicked = [&](int column, const std::string& points) {
    const std::vector<bool> before = cells.shape(column, 5);
    x.xdotool(points);
    return ShownCells::waitUntil([&] { return cells.shape(column, 5) != before; });
  };
  x.xdotool(keys + "alt+h");
  Pause();
  ASSERT_TRUE(clicked(10, on + IntoCell(10, 5, 3) + " click 1")) << cells.map("upper");
  ASSERT_TRUE(clicked(12, on + IntoCell(12, 5, 12) + " click 1")) << cells.map("lower");
  ASSERT_TRUE(clicked(14, on + IntoCell(14, 5, 2) + " click 1")) << cells.map("both");
  ASSERT_TRUE(clicked(14, "sleep 0.2 " + on + IntoCell(14, 5, 13) + " click 1"))
      << cells.map("both");
  // The file menu asks on the status line, then the name field opens below the palette.
  const std::vector<bool> status = cells.shape(23, 24);
  x.xdotool(keys + "F5");
  ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shape(23, 24) != status; }))
      << cells.map("no file menu");
  const std::vector<bool> belowPalette = cells.shape(29, 23);
  x.xdotool(keys + "s");
  ASSERT_TRUE(ShownCells::waitUntil([&] { return cells.shape(29, 23) != belowPalette; }))
      << cells.map("no name field");
  x.xdotool(keys + "H A L F Return");
  const std::string saved = program.directory() + "/HALF.CBX";
  for (int wait = 0; wait < 50 && !std::filesystem::exists(saved); ++wait) Pause();
  Pause();
  kill(program.pid(), SIGTERM);
  EXPECT_EQ(program.waitExit(10), 128 + SIGTERM);
  const std::vector<std::string> rows = RowsOf(program.file("HALF.CBX"));
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[4], std::string(9, ' ') + "\xDF \xDC \xDB");
}

}  // namespace
}  // namespace celbox::testing
