// The command interpreter as a child process and the wait for it.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"
#include "ports/command_shell.h"

namespace celbox {

// The interpreter could not be started for the cause `error` (an errno): memory and the like is
// failure 7, anything else 5. Either way the cause lies outside the program.
Failure ShellStartFailure(int error);

// The command interpreter as a child process of the program.
class ProcessShell final : public CommandShell {
 public:
  void run(const std::string& interpreter, const std::vector<std::string>& env,
           int terminal) override;
};

}  // namespace celbox
