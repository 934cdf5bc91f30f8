// Starting the command interpreter as a child process and waiting for it, and the signal
// dispositions of the programs the program starts.
#pragma once

#include <signal.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "ports/command_shell.h"

namespace celbox {

// The command interpreter as a child process of the program.
class ProcessShell final : public CommandShell {
 public:
  void run(const std::string& interpreter, const std::vector<std::string>& env,
           int terminal) override;
};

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
