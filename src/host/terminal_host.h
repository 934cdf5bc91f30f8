// The real host: a Linux terminal (raw mode, alternate screen, mouse reporting, the diffed
// renderer and the input decoder), the clock, the files, the printer and the command shell.
#pragma once

#include <memory>
#include <string>

#include "host/host.h"

namespace celbox {

// Takes over the terminal on standard input and output. Returns null, with the reason in
// `error`, when there is no terminal to run on.
std::unique_ptr<Host> MakeTerminalHost(std::string& error);

}  // namespace celbox
