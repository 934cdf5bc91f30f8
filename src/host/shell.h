// Starting the command interpreter as a child process and waiting for it.
#pragma once

#include <signal.h>

#include <initializer_list>
#include <string>
#include <utility>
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

// Ignores the given signals for its lifetime, then puts back what was there before.
class SignalsIgnored {
 public:
  explicit SignalsIgnored(std::initializer_list<int> signals);
  ~SignalsIgnored();
  SignalsIgnored(const SignalsIgnored&) = delete;
  SignalsIgnored& operator=(const SignalsIgnored&) = delete;

 private:
  std::vector<std::pair<int, struct sigaction>> saved_;
};

}  // namespace celbox
