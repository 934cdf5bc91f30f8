// A real X server (Xvfb) of a test's own and the processes that run on it, driven by xdotool as
// a user would drive them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace celbox::testing {

// The program is on the PATH.
bool Installed(const char* program);

// Starts `args` (looked up on the PATH) with this environment; its standard error to `errors`
// unless that is negative, in `directory` unless that is empty.
pid_t StartProcess(std::vector<std::string> args, const std::vector<std::string>& environment,
                   int errors = -1, const std::string& directory = {});

// Waits for the process to end: its exit status, 128 + signal, or -1 when it outlives the limit.
int WaitForExit(pid_t pid, double seconds);

class XServer {
 public:
  // On the first free display, its screen `screen` ("WIDTHxHEIGHTxDEPTH"); display() is empty
  // when it did not start.
  explicit XServer(const std::string& screen = "1400x900x24");
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  const std::string& display() const { return display_; }
  // Ends the server now, as when it is shut down under its clients.
  void stop();

  // The environment of a client of this server.
  std::vector<std::string> clientEnvironment() const;
  // Runs xdotool with these arguments; its output.
  std::string xdotool(const std::string& args) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace celbox::testing
