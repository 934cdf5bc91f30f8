// What a retrieve or a save tells the user beside its work (cells approximated, a column added,
// bytes a file held beyond its picture): a line over the drawing for a moment each.
#pragma once

#include <string>
#include <vector>

#include "art/formats.h"
#include "program/program.h"

namespace celbox {

// Runs `work`; a refusal it throws (DrawingRefused) leaves its reason in p.refusalReason for the
// error recovery to say after its notice, and goes on up.
template <typename Work>
auto Refusable(Program& p, Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const DrawingRefused& refused) {
    p.refusalReason = refused.reason();
    throw;
  }
}

// Each notice in turn on row 15, centred, for a second and a half; what it covered comes back.
// The notices are kept in p.fileNotices too, the last load's or save's.
void ShowFileNotices(Program& p, std::vector<std::string> notices);

}  // namespace celbox
