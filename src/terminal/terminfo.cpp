// Kept apart: <term.h> defines macros with everyday names (lines, columns, bell).
#include "terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "base/visible_text.h"

namespace celbox {

namespace {

// The name itself, or the name followed by a variant ("foot-extra", "st-256color").
bool InFamily(std::string_view term, std::string_view family) {
  return term == family || (term.starts_with(family) && term[family.size()] == '-');
}

bool ReportsSgrMouse(std::string_view term) {
  for (std::string_view family : {"kitty", "xterm-kitty", "foot", "wezterm", "ghostty",
                                  "xterm-ghostty", "contour", "alacritty", "st", "mintty"}) {
    if (InFamily(term, family)) return true;
  }
  return false;
}

// The Linux console has kmous in its entry, but for its own mouse protocol, not for SGR reports.
bool NeverReports(std::string_view term) {
  for (std::string_view family : {"linux", "dumb", "vt100"}) {
    if (InFamily(term, family)) return true;
  }
  return false;
}

bool UnderMultiplexer(std::string_view term) {
  for (const char* variable : {"TMUX", "STY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return InFamily(term, "screen") || InFamily(term, "tmux") || term.starts_with("screen.");
}

}  // namespace

TerminalTraits ReadTerminalTraits() {
  TerminalTraits traits;
  const char* name = std::getenv("TERM");
  std::string_view term = name != nullptr ? name : "";
  traits.multiplexer = UnderMultiplexer(term);
  bool kmous = false;
  int status = 0;
  // With a status to fill in, setupterm reports a missing entry instead of printing and exiting.
  if (!term.empty() && setupterm(name, STDOUT_FILENO, &status) == OK) {
    const char* mouse = tigetstr(const_cast<char*>("kmous"));
    kmous = mouse != nullptr && mouse != reinterpret_cast<const char*>(-1);
    traits.erasesInBackground = tigetflag(const_cast<char*>("bce")) > 0;
    del_curterm(cur_term);
  }
  const char* forced = std::getenv("CELBOX_MOUSE");
  traits.reportsMouse = (forced != nullptr && std::string_view(forced) == "1") ||
                        (!term.empty() && !NeverReports(term) && (ReportsSgrMouse(term) || kmous));
  return traits;
}

std::string NoMouseNotice() {
  const char* name = std::getenv("TERM");
  std::string term = name == nullptr || *name == '\0' ? std::string("TERM is not set")
                                                      : "TERM=" + VisibleText(name);
  return "celbox: " + term +
         ": no mouse reports known for this terminal; if it does report the mouse, run "
         "CELBOX_MOUSE=1 celbox\n";
}

}  // namespace celbox
