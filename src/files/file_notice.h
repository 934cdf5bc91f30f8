// What a retrieve or a save tells the user beside its work (cells approximated, a column added,
// bytes a file held beyond its picture): a line over the drawing for a moment each.
#pragma once

#include <string>
#include <vector>

#include "program/program.h"

namespace celbox {

// Each notice in turn on row 15, centred, for a second and a half; what it covered comes back.
// The notices are kept in p.fileNotices too, the last load's or save's.
void ShowFileNotices(Program& p, std::vector<std::string> notices);

}  // namespace celbox
