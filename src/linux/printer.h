// The printer "LPT1": a device node, a file that collects the printouts, or a command that reads
// them on its standard input.
#pragma once

#include <memory>
#include <string>

#include "ports/files.h"

namespace celbox {

// How long the whole page may take to go to the printer, however steadily it is taken.
constexpr int kPageDeadlineMs = 60'000;

// How long a printer, a print command or a file may go without progress before it is given up.
struct DeviceTimeouts {
  int progressMs = 10'000;  // opening, writing, the command taking what was written: failure 24
  int exitGraceMs = 200;    // a command that ends this soon after its input ends reports its status
  int pageMs = kPageDeadlineMs;  // from the printer's opening to the page taken: failure 24
};

// `setting`: the value of CELBOX_LPT1 ("|command", a device or file path), or empty for the
// machine's printer port.
std::unique_ptr<FileStream> OpenPrinter(const std::string& setting, DeviceTimeouts timeouts);

}  // namespace celbox
