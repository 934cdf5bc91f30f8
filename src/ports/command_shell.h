// The command shell port: the command interpreter, run as a child process while the program waits.
#pragma once

#include <string>
#include <vector>

namespace celbox {

class CommandShell {
 public:
  // Where the interpreter runs: on the program's own terminal, or on the slave side of a
  // pseudo-terminal that a display drawing the shell itself holds, which becomes the
  // interpreter's controlling terminal.
  static constexpr int kOwnTerminal = -1;

  virtual ~CommandShell() = default;
  // Runs `interpreter` with no arguments and the environment `env` (NAME=value entries) on
  // `terminal` and waits for it to end. Throws Failure 7 when there is no memory to start it,
  // Failure 5 when it cannot be started for any other reason; both are marked external.
  virtual void run(const std::string& interpreter, const std::vector<std::string>& env,
                   int terminal) = 0;
};

}  // namespace celbox
