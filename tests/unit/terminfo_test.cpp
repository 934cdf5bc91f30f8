#include "terminal/terminfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace celbox {
namespace {

// Sets a variable (null: unsets it) for one check and puts the test process's own value back
// afterwards.
class Setting {
 public:
  Setting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    Set(value);
  }
  ~Setting() { Set(saved_ ? saved_->c_str() : nullptr); }

 private:
  void Set(const char* value) {
    if (value) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> saved_;
};

// Entries of the test's own in a terminfo directory of its own, so that what is checked does not
// hang on the machine's database: one with kmous and bce, one with neither.
class TerminfoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "celbox-terminfo-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ + "/entries.src") << "celbox-test-mouse|a terminal that reports the mouse,\n"
                                            "\tbce, kmous=\\E[<,\n"
                                            "celbox-test-plain|a terminal that does not,\n"
                                            "\tcr=\\r,\n";
    std::string compile = "tic -x -o '" + dir_ + "' '" + dir_ + "/entries.src' 2>/dev/null";
    ASSERT_EQ(std::system(compile.c_str()), 0) << "tic";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  static std::string dir_;
  Setting terminfo_{"TERMINFO", dir_.c_str()};
};
std::string TerminfoTest::dir_;

// The terminfo entry's kmous, the terminal families that report SGR mouse without an entry on a
// stock system, the terminals that never do (the Linux console's entry has kmous for a protocol
// of its own), and CELBOX_MOUSE=1 over all of them.
TEST_F(TerminfoTest, WhichTerminalsReportTheMouse) {
  struct Case {
    const char* term;
    const char* override;
    bool reports;
  };
  for (const Case& c : {
           Case{"celbox-test-mouse", nullptr, true},
           Case{"celbox-test-plain", nullptr, false},
           Case{"xterm-kitty", nullptr, true},
           Case{"foot", nullptr, true},
           Case{"foot-extra", nullptr, true},
           Case{"wezterm", nullptr, true},
           Case{"xterm-ghostty", nullptr, true},
           Case{"contour", nullptr, true},
           Case{"alacritty", nullptr, true},
           Case{"st-256color", nullptr, true},
           Case{"stcelbox", nullptr, false},  // only the family's own names
           Case{"linux", nullptr, false},
           Case{"dumb", nullptr, false},
           Case{"vt100", nullptr, false},
           Case{"no-such-terminal", nullptr, false},
           Case{"", nullptr, false},
           Case{nullptr, nullptr, false},
           Case{"dumb", "1", true},
           Case{"linux", "1", true},
           Case{nullptr, "1", true},
           Case{"dumb", "yes", false},
           Case{"celbox-test-mouse", "0", true},
           Case{"celbox-test-plain", "0", false},
       }) {
    Setting term("TERM", c.term);
    Setting mouse("CELBOX_MOUSE", c.override);
    EXPECT_EQ(ReadTerminalTraits().reportsMouse, c.reports)
        << (c.term ? c.term : "(unset)") << " CELBOX_MOUSE=" << (c.override ? c.override : "");
  }
}

TEST_F(TerminfoTest, AnEraseInTheBackgroundOnlyWhereTheEntrySaysSo) {
  for (const char* name : {"celbox-test-mouse", "celbox-test-plain", "no-such-terminal"}) {
    Setting term("TERM", name);
    EXPECT_EQ(ReadTerminalTraits().erasesInBackground, std::string(name) == "celbox-test-mouse")
        << name;
  }
  Setting term("TERM", nullptr);
  EXPECT_FALSE(ReadTerminalTraits().erasesInBackground);
}

// tmux and screen say so in the environment, or, where it was cleared (sudo, ssh), in TERM.
TEST(Terminfo, AMultiplexerIsKnownByItsVariablesOrItsTerm) {
  struct Case {
    const char* term;
    const char* tmux;
    const char* sty;
    bool multiplexer;
  };
  for (const Case& c : {
           Case{"xterm-256color", nullptr, nullptr, false},
           Case{"xterm-256color", "/tmp/tmux-0/default,1,0", nullptr, true},
           Case{"xterm-256color", nullptr, "123.pts-0.host", true},
           Case{"xterm", "", "", false},
           Case{"screen", nullptr, nullptr, true},
           Case{"screen-256color", nullptr, nullptr, true},
           Case{"screen.xterm-256color", nullptr, nullptr, true},
           Case{"tmux-256color", nullptr, nullptr, true},
           Case{"screenplay", nullptr, nullptr, false},
           Case{nullptr, nullptr, nullptr, false},
       }) {
    Setting term("TERM", c.term);
    Setting tmux("TMUX", c.tmux);
    Setting sty("STY", c.sty);
    EXPECT_EQ(ReadTerminalTraits().multiplexer, c.multiplexer)
        << (c.term ? c.term : "(unset)") << " TMUX=" << (c.tmux ? c.tmux : "(unset)")
        << " STY=" << (c.sty ? c.sty : "(unset)");
  }
}

TEST(Terminfo, TheNoticeNamesTermAndTheOverride) {
  {
    Setting term("TERM", "vt100");
    EXPECT_EQ(NoMouseNotice(),
              "celbox: TERM=vt100: no mouse reports known for this terminal; if it does report "
              "the mouse, run CELBOX_MOUSE=1 celbox\n");
  }
  {
    // Outside text: its control characters are shown, not sent to the terminal.
    Setting term("TERM", "x\x1b]2;owned\x07");
    EXPECT_EQ(NoMouseNotice().rfind("celbox: TERM=x^[]2;owned^G: ", 0), 0u) << NoMouseNotice();
  }
  Setting term("TERM", nullptr);
  EXPECT_EQ(NoMouseNotice().rfind("celbox: TERM is not set: ", 0), 0u) << NoMouseNotice();
}

}  // namespace
}  // namespace celbox
