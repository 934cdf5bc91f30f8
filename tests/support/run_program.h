// Running a program to its end as a shell would, with its standard output and standard error
// collected: the runner of the tests that start the built binary without a terminal.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace celbox::testing {

struct ProgramRun {
  int status = -1;  // the exit status, or 128 plus the signal that ended it
  std::string out;  // standard output (and standard error, with RunOptions::oneStream)
  std::string err;
};

struct RunOptions {
  // The whole environment, NAME=value; this process's own when not given.
  std::optional<std::vector<std::string>> environment;
  std::string input = "/dev/null";  // the file standard input reads
  bool oneStream = false;           // standard error into `out`, in the order they came
  // A program that writes nothing for this long is killed: a test hangs no longer.
  int quietSeconds = 20;
};

// `arguments` after the program's own name; `program` is a path, not looked for on PATH.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options = {});

}  // namespace celbox::testing
