// Starting the command interpreter as a child process and waiting for it.
#pragma once

#include <string>
#include <vector>

namespace celbox {

// Runs `interpreter` with no arguments and the environment `env` on the current terminal, and
// waits for it to end. Throws Failure(7) when there is no memory to start it, Failure(5) when it
// cannot be started for any other reason.
void RunInterpreter(const std::string& interpreter, const std::vector<std::string>& env);

}  // namespace celbox
