// The check every user-supplied file name passes before it is used.
#pragma once

#include <string>

namespace celbox {

// Leaves the name unchanged, appends ".CBX" to a bare base name, or empties an unusable name.
void ValidateFileName(std::string& name);

}  // namespace celbox
