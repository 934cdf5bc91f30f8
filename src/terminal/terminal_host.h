// The display of a Linux terminal: raw mode, the alternate screen, mouse reporting, the diffed
// renderer, the input decoder and the clock; the command shell runs on the terminal itself.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "ports/display.h"

namespace celbox {

// Takes over the terminal on standard input and output. Returns null, with the reason in
// `error`, when there is no terminal to run on. `altKeys`: the scan codes of the keys that mean
// something with Alt held alone.
std::unique_ptr<Display> MakeTerminalHost(std::string& error, std::span<const uint8_t> altKeys);
// Whether there is a terminal to run on, as MakeTerminalHost() finds, with nothing changed yet.
bool TerminalThere(std::string& error);

}  // namespace celbox
