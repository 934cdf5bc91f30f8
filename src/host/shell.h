// The command interpreter as a child process and the wait for it.
#pragma once

#include <string>
#include <vector>

#include "ports/command_shell.h"

namespace celbox {

// The command interpreter as a child process of the program.
class ProcessShell final : public CommandShell {
 public:
  void run(const std::string& interpreter, const std::vector<std::string>& env,
           int terminal) override;
};

}  // namespace celbox
