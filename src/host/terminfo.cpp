// Kept apart: <term.h> defines macros with everyday names (lines, columns, bell).
#include "host/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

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

}  // namespace

bool TerminalReportsMouse() {
  return AskTerminfo([] {
    const char* kmous = tigetstr(const_cast<char*>("kmous"));
    return kmous != nullptr && kmous != reinterpret_cast<const char*>(-1);
  });
}

bool TerminalErasesInBackground() {
  return AskTerminfo([] { return tigetflag(const_cast<char*>("bce")) > 0; });
}

}  // namespace celbox
