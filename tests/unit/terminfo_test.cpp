#include "terminal/terminfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "support/scratch_directory.h"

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
    scratch_.emplace("terminfo");
    dir_ = scratch_->path();
    ASSERT_FALSE(dir_.empty());
    std::ofstream(dir_ + "/entries.src") << "celbox-test-mouse|a terminal that reports the mouse,\n"
                                            "\tbce, kmous=\\E[<,\n"
                                            "celbox-test-plain|a terminal that does not,\n"
                                            "\tcr=\\r,\n"
                                            // numbers too big for 16 bits: the wider format
                                            "celbox-test-wide|numbers of 32 bits,\n"
                                            "\tbce, kmous=\\E[<, colors#0x1000000,\n"
                                            "celbox-test-cancelled|kmous taken away,\n"
                                            "\tkmous@, use=celbox-test-mouse,\n";
    std::string compile = "tic -x -o '" + dir_ + "' '" + dir_ + "/entries.src' 2>/dev/null";
    ASSERT_EQ(std::system(compile.c_str()), 0) << "tic";
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  static std::optional<celbox::testing::ScratchDirectory> scratch_;
  static std::string dir_;
  Setting terminfo_{"TERMINFO", dir_.c_str()};
};
std::optional<celbox::testing::ScratchDirectory> TerminfoTest::scratch_;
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

// Both compiled formats, and a capability the entry cancels from the one it uses.
TEST_F(TerminfoTest, TheEntrysFormatsAndCancelledCapabilities) {
  struct Case {
    const char* term;
    bool kmous;
    bool bce;
  };
  for (const Case& c : {Case{"celbox-test-mouse", true, true}, Case{"celbox-test-wide", true, true},
                        Case{"celbox-test-cancelled", false, true},
                        Case{"celbox-test-plain", false, false}}) {
    std::optional<TerminfoEntry> entry = FindTerminfoEntry(c.term);
    ASSERT_TRUE(entry) << c.term;
    EXPECT_EQ(entry->hasKeyMouse, c.kmous) << c.term;
    EXPECT_EQ(entry->backColorErase, c.bce) << c.term;
  }
}

// Bytes that are not an entry are no entry, whatever they claim: no read beyond them.
TEST_F(TerminfoTest, BytesThatAreNotAnEntry) {
  std::ifstream in(dir_ + "/c/celbox-test-mouse", std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(ParseTerminfoEntry(good));
  std::string badMagic = good;
  badMagic[0] = 'x';
  std::string hugeTable = good;
  hugeTable[10] = '\xff';
  hugeTable[11] = '\x7f';
  std::string negative = good;
  negative[5] = '\x80';
  for (const std::string& bytes : {std::string(), good.substr(0, 11), good.substr(0, good.size() - 1),
                                   badMagic, hugeTable, negative}) {
    EXPECT_FALSE(ParseTerminfoEntry(bytes)) << bytes.size();
  }
}

// Looked for where the curses library looks: TERMINFO, ~/.terminfo, then each of TERMINFO_DIRS
// (an empty one the system's), under the first letter or its hexadecimal code; a damaged file
// is passed over; a TERM that is a path opens nothing.
TEST_F(TerminfoTest, WhereTheEntryIsLookedFor) {
  namespace fs = std::filesystem;
  const std::string other = dir_ + "/other";
  fs::create_directories(other + "/63");
  fs::copy_file(dir_ + "/c/celbox-test-mouse", other + "/63/celbox-test-hex",
                fs::copy_options::overwrite_existing);
  fs::create_directories(other + "/.terminfo/c");
  fs::copy_file(dir_ + "/c/celbox-test-mouse", other + "/.terminfo/c/celbox-test-home",
                fs::copy_options::overwrite_existing);
  // Damaged in the first place looked, sound in the next.
  std::ofstream(dir_ + "/c/celbox-test-hex") << "not an entry";
  {
    Setting unset("TERMINFO", nullptr);
    Setting dirs("TERMINFO_DIRS", ("/nonexistent::" + other).c_str());
    EXPECT_TRUE(FindTerminfoEntry("celbox-test-hex"));
    EXPECT_TRUE(FindTerminfoEntry("xterm"));  // the empty one: the system's
    EXPECT_FALSE(FindTerminfoEntry("celbox-test-mouse"));
    Setting home("HOME", other.c_str());
    EXPECT_TRUE(FindTerminfoEntry("celbox-test-home"));
  }
  Setting dirs("TERMINFO_DIRS", other.c_str());
  EXPECT_TRUE(FindTerminfoEntry("celbox-test-hex"));
  for (std::string path : {dir_ + "/c/celbox-test-mouse", std::string("../c/celbox-test-mouse"),
                           std::string("."), std::string("..")}) {
    EXPECT_FALSE(FindTerminfoEntry(path)) << path;
  }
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
