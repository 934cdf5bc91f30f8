// Starting the programs the program runs (the command interpreter, the printer command) as child
// processes, and the signal dispositions around them.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace celbox {

// Where a child's standard channels lead and which session it is in. A descriptor of -1 is the
// program's own channel.
struct ChildSetup {
  int input = -1;
  int output = -1;
  int errors = -1;
  bool ownSession = false;
  // With ownSession: `input`, a terminal, becomes the child's controlling terminal.
  bool controllingTerminal = false;
};

// Starts the program at the path argv[0] with the arguments `argv` and the environment `env`
// (null: the program's own), every signal at its default action and unblocked and no other
// descriptor open. Returns its process id; -1 when it could not be started, with the errno of
// the cause (the exec's own included) in `error`.
pid_t StartChild(const std::vector<std::string>& argv, const std::vector<std::string>* env,
                 const ChildSetup& setup, int& error);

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
