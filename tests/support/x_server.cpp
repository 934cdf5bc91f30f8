#include "support/x_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace celbox::testing {
namespace {

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  return env;
}

}  // namespace

bool Installed(const char* program) {
  std::string check = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(check.c_str()) == 0;
}

pid_t StartProcess(std::vector<std::string> args, const std::vector<std::string>& environment,
                   int errors, const std::string& directory) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = environment;
  std::vector<char*> envp;
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

int WaitForExit(pid_t pid, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

XServer::XServer(const std::string& screen) {
  int ready[2];
  if (pipe(ready) != 0) return;
  // -noreset: a server whose last client leaves would start afresh, and refuse the next
  // client for that moment.
  pid_ = StartProcess({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                       screen, "-nolisten", "tcp", "-noreset"},
                      Environment());
  close(ready[1]);
  pollfd p{ready[0], POLLIN, 0};
  char buffer[32] = {};
  if (poll(&p, 1, 10'000) == 1 && read(ready[0], buffer, sizeof buffer - 1) > 0) {
    display_ = ":" + std::string(buffer).substr(0, std::string(buffer).find('\n'));
  }
  close(ready[0]);
}

XServer::~XServer() {
  stop();
}

void XServer::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (WaitForExit(pid_, 5) < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
}

std::vector<std::string> XServer::clientEnvironment() const {
  std::vector<std::string> env;
  for (const std::string& e : Environment()) {
    if (!e.starts_with("DISPLAY=") && !e.starts_with("WAYLAND_DISPLAY=")) {
      env.push_back(e);
    }
  }
  env.push_back("DISPLAY=" + display_);
  return env;
}

std::string XServer::xdotool(const std::string& args) const {
  std::string command = "DISPLAY=" + display_ + " timeout 10 xdotool " + args + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

}  // namespace celbox::testing
