// Kept apart: <term.h> defines macros with everyday names (lines, columns, bell).
#include "host/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace celbox {

bool TerminalReportsMouse() {
  const char* name = std::getenv("TERM");
  if (name == nullptr || *name == '\0') return false;
  int status = 0;
  // With a status to fill in, setupterm reports a missing entry instead of printing and exiting.
  if (setupterm(name, STDOUT_FILENO, &status) != OK) return false;
  const char* kmous = tigetstr(const_cast<char*>("kmous"));
  bool reports = kmous != nullptr && kmous != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return reports;
}

}  // namespace celbox
