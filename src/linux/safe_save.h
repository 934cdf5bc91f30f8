// Saving a file safely: the bytes go to a temporary file beside the target, which replaces the
// target only once it is complete.
#pragma once

#include <memory>
#include <string>

#include "linux/path_walk.h"
#include "ports/files.h"

namespace celbox {

// A save to the walked target. `mayReplace` false: the target must not exist (failure 58), also
// when it appears before close().
std::unique_ptr<FileStream> OpenReplacing(WalkedPath target, bool mayReplace);

}  // namespace celbox
