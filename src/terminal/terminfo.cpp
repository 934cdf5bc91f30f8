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

// Loads the entry TERM names and asks `query` of it; false when there is none.
template <typename Query>
bool AskTerminfo(Query query) {
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') return false;
  int status = 0;
  // With a status to fill in, setupterm reports a missing entry instead of printing and exiting.
  if (setupterm(name, STDOUT_FILENO, &status) != OK) return false;
  bool answer = query();
  del_curterm(cur_term);
  return answer;
}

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

}  // namespace

bool TerminalReportsMouse() {
  const char* forced = std::getenv("CELBOX_MOUSE");
  if (forced != nullptr && std::string_view(forced) == "1") return true;
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0' || NeverReports(name)) return false;
  return ReportsSgrMouse(name) || AskTerminfo([] {
           const char* kmous = tigetstr(const_cast<char*>("kmous"));
           return kmous != nullptr && kmous != reinterpret_cast<const char*>(-1);
         });
}

std::string NoMouseNotice() {
  const char* name = std::getenv("TERM");
  std::string term = name == nullptr || *name == '\0' ? std::string("TERM is not set")
                                                      : "TERM=" + VisibleText(name);
  return "celbox: " + term +
         ": no mouse reports known for this terminal; if it does report the mouse, run "
         "CELBOX_MOUSE=1 celbox\n";
}

bool TerminalErasesInBackground() {
  return AskTerminfo([] { return tigetflag(const_cast<char*>("bce")) > 0; });
}

}  // namespace celbox
