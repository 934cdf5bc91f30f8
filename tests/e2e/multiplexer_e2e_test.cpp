// The program inside real tmux and GNU screen with their stock settings, in a pseudo-terminal
// read through libvterm as the terminal outside: the picture, painting, Alt-B sent as a stock
// xterm sends it there (the character + 128), Esc and "Esc y" typed quickly, and the terminal
// given back. Skipped where the multiplexer is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "support/pty_terminal.h"

namespace celbox::testing {
namespace {

constexpr const char* kMediumShade = "\xE2\x96\x92";  // code 177, row 22 column 50 of the palette
constexpr const char* kAltBInEightBits = "\xC3\xA2";   // "b" + 128, as UTF-8

std::string OnPath(const std::string& program) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    std::string path = dir + program;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

bool Shows(const PtyTerminal& t, std::string_view text) {
  return t.screenText().find(text) != std::string::npos;
}

// What a command prints on its standard output.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

struct Multiplexer {
  const char* name;
  // Its command line, running `script` with the program as $0; its private directory.
  std::vector<std::string> (*arguments)(const std::string& script, const std::string& dir);
  std::vector<std::string> (*environment)(const std::string& dir);
  const char* stop;       // the command that ends its server
  // The command that prints what the program's terminal shows.
  std::string (*capture)(const std::string& dir);
  const char* modes;      // the command that tells that terminal's modes, where there is one
  // GNU screen holds a lone ESC for as long as mouse reporting is on, until the next byte comes:
  // the user's way is to move the mouse after Esc.
  bool holdsALoneEsc;
};

// After the program the shell shows whether the line discipline is cooked again and the status,
// on lines of their own. (Stock screen keeps no alternate screen: the shell writes on from
// where the program's cursor was.)
constexpr const char* kScript =
    "\"$0\"; s=$?; echo; stty -a | tr ' ;' '\\n\\n' | grep -x -e -icanon -e icanon; echo \"status $s\";"
    " sleep 60";

const Multiplexer kMultiplexers[] = {
    {"tmux",
     [](const std::string& script, const std::string&) {
       return std::vector<std::string>{"-f", "/dev/null", "new-session", "sh", "-c", script,
                                       CELBOX_BINARY};
     },
     [](const std::string& dir) { return std::vector<std::string>{"TMUX_TMPDIR=" + dir}; },
     "kill-server", [](const std::string&) { return std::string("capture-pane -p"); },
     "display -p 'alternate #{alternate_on} mouse #{mouse_standard_flag} #{mouse_button_flag} "
     "#{mouse_any_flag} sgr #{mouse_sgr_flag} cursor #{cursor_flag} wrap #{wrap_flag}'",
     false},
    {"screen",
     [](const std::string& script, const std::string&) {
       return std::vector<std::string>{"-q", "-c", "/dev/null", "-S", "celbox-test",
                                       "sh", "-c", script, CELBOX_BINARY};
     },
     [](const std::string& dir) {
       return std::vector<std::string>{"SCREENDIR=" + dir + "/screens", "HOME=" + dir};
     },
     "-S celbox-test -X quit",
     [](const std::string& dir) {
       return "-S celbox-test -X hardcopy '" + dir + "/copy' && sleep 0.5 && cat '" + dir +
              "/copy'";
     },
     nullptr, true},
};

// Ends the multiplexer's server, which has left the test's process group.
struct ServerStopper {
  std::string command;
  ~ServerStopper() {
    if (!command.empty()) [[maybe_unused]] int ignored = std::system(command.c_str());
  }
};

// Each multiplexer a test of its own, so that they run side by side.
class MultiplexerE2e : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MultiplexerE2e, PaintAnEightBitAltBEscAndAQuickEscYThroughStockSettings) {
  const Multiplexer& m = kMultiplexers[GetParam()];
  std::string binary = OnPath(m.name);
  ASSERT_FALSE(binary.empty()) << "needs " << m.name << " (scripts/deps.sh --test installs it)";
  ScratchDirectory dir;
  mkdir((dir.path() + "/screens").c_str(), 0700);
  PtyOptions options;
  options.binary = binary;
  options.arguments = m.arguments(kScript, dir.path());
  options.environment = m.environment(dir.path());
  options.environment.push_back("LC_ALL=C.UTF-8");
  options.workingDirectory = dir.path();
  ServerStopper stopper;
  std::string env;
  for (const std::string& e : options.environment) env += "'" + e + "' ";
  stopper.command = "env " + env + binary + " " + m.stop + " >/dev/null 2>&1";
  PtyTerminal t(options);
  ASSERT_TRUE(t.waitForText(24, 1, "MOUSE:", 10)) << t.screenText();

  // A palette pick, then a click paints.
  t.move(50, 22);
  ASSERT_TRUE(t.waitForText(24, 23, "ascii177")) << t.screenText();
  t.click(50, 22);
  t.move(10, 5);
  ASSERT_TRUE(t.waitForText(24, 23, std::string("ascii 32 =    \"") + kMediumShade))
      << t.screenText();
  t.click(10, 5);
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(5, 10) == U'\u2592'; })) << t.screenText();

  // Alt-B as the character + 128: a box.
  t.text(kAltBInEightBits);
  ASSERT_TRUE(t.waitFor([&] { return Shows(t, "choose FIRST cornor"); })) << t.screenText();
  t.move(20, 3);
  t.click(20, 3);
  ASSERT_TRUE(t.waitFor([&] { return Shows(t, "choose SECOND cornor"); })) << t.screenText();
  t.move(30, 8);
  t.click(30, 8);
  // Drawn in the picked character.
  ASSERT_TRUE(t.waitFor([&] { return t.codepoint(8, 30) == U'\u2592'; })) << t.screenText();
  EXPECT_EQ(t.codepoint(3, 20), U'\u2592');
  EXPECT_EQ(t.codepoint(5, 25), U' ');

  // Esc cancels the next box.
  t.text(kAltBInEightBits);
  ASSERT_TRUE(t.waitFor([&] { return Shows(t, "choose FIRST cornor"); })) << t.screenText();
  t.esc();
  if (m.holdsALoneEsc) t.move(40, 12);
  ASSERT_TRUE(t.waitFor([&] { return !Shows(t, "cornor") && Shows(t, "MOUSE:"); }))
      << t.screenText();
  EXPECT_FALSE(Shows(t, "Okay to Exit?"));

  // "Esc y" typed quickly is Esc and then y: the program ends and gives the terminal back.
  t.send("\x1by");
  ASSERT_TRUE(t.waitFor([&] { return Shows(t, "status 0"); }, 15)) << t.screenText();
  t.settle(300);
  // The multiplexer tells what the program's own terminal shows now (its redraw of the
  // terminal outside can lag behind) and, for tmux, its modes.
  std::string shown = Output("env " + env + binary + " " + m.capture(dir.path()));
  EXPECT_NE(shown.find("\nstatus 0\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("MOUSE:"), std::string::npos) << "the picture stayed:\n" << shown;
  EXPECT_NE(shown.find("\nicanon\n"), std::string::npos) << "raw mode left on:\n" << shown;
  if (m.modes != nullptr) {
    EXPECT_EQ(Output("env " + env + binary + " " + m.modes),
              "alternate 0 mouse 0 0 0 sgr 0 cursor 1 wrap 1\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Stock, MultiplexerE2e,
                         ::testing::Range<std::size_t>(0, std::size(kMultiplexers)),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return std::string(kMultiplexers[info.param].name);
                         });

}  // namespace
}  // namespace celbox::testing
