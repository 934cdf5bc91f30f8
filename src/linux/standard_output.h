// The program's standard output when it writes a drawing there instead of running.
#pragma once

namespace celbox {

// Standard output is a terminal (not a file or a pipe).
bool StandardOutputIsTerminal();

}  // namespace celbox
