#include "host/terminfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace celbox {
namespace {

// Sets TERM for one check and puts the test process's own value back afterwards.
class TermSetting {
 public:
  explicit TermSetting(const char* value) {
    if (const char* old = std::getenv("TERM")) saved_ = old;
    if (value) {
      setenv("TERM", value, 1);
    } else {
      unsetenv("TERM");
    }
  }
  ~TermSetting() {
    if (saved_) {
      setenv("TERM", saved_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(Terminfo, TheMouseIsReportedWhereTheEntryHasKmous) {
  struct Case {
    const char* term;
    bool reports;
  };
  for (const Case& c : {Case{"xterm-256color", true}, Case{"xterm", true}, Case{"screen", true},
                        Case{"tmux-256color", true}, Case{"dumb", false}, Case{"vt100", false},
                        Case{"no-such-terminal", false}, Case{"", false}, Case{nullptr, false}}) {
    TermSetting setting(c.term);
    EXPECT_EQ(TerminalReportsMouse(), c.reports) << (c.term ? c.term : "(unset)");
  }
}

}  // namespace
}  // namespace celbox
