// Starting the command interpreter as a child process and waiting for it.
#pragma once

#include <string>
#include <vector>

namespace celbox {

// Runs `interpreter` with no arguments and the environment `env` on the current terminal, and
// waits for it to end. Throws Failure(7) when there is no memory to start it, Failure(5) when it
// cannot be started for any other reason; both are marked external.
void RunInterpreter(const std::string& interpreter, const std::vector<std::string>& env);

// In a child between fork and exec: every signal back to its default action and unblocked, so
// that what the program ignores or catches does not leak into the programs it starts.
// Async-signal-safe.
void ResetSignalsForChild();

}  // namespace celbox
