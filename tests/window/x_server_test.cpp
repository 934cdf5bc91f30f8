// The window on a real X server (Xvfb), driven by xdotool as a user would drive it; skipped where
// either is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

bool Installed(const char* program) {
  std::string check = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(check.c_str()) == 0;
}

pid_t Start(std::vector<std::string> args, const std::vector<std::string>& env, int output,
            const std::string& directory = {}) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envCopy = env;
  std::vector<char*> envp;
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (output >= 0) dup2(output, STDERR_FILENO);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Waits for the process to end; its exit status, 128 + signal, or -1 when it outlives the limit.
int WaitFor(pid_t pid, double seconds) {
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

// An X server of its own, on the first free display.
class XServer {
 public:
  XServer() {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = Start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1400x900x24",
                  "-nolisten", "tcp"},
                 Environment(), -1);
    close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    char buffer[32] = {};
    if (poll(&p, 1, 10'000) == 1 && read(ready[0], buffer, sizeof buffer - 1) > 0) {
      display_ = ":" + std::string(buffer).substr(0, std::string(buffer).find('\n'));
    }
    close(ready[0]);
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      if (WaitFor(pid_, 5) < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
  }
  const std::string& display() const { return display_; }

  // The environment of a client of this server: no driver forced on SDL.
  std::vector<std::string> clientEnvironment() const {
    std::vector<std::string> env;
    for (const std::string& e : Environment()) {
      if (!e.starts_with("DISPLAY=") && !e.starts_with("SDL_VIDEODRIVER=") &&
          !e.starts_with("WAYLAND_DISPLAY=")) {
        env.push_back(e);
      }
    }
    env.push_back("DISPLAY=" + display_);
    return env;
  }

  // Runs xdotool with these arguments; its output.
  std::string xdotool(const std::string& args) const {
    std::string command = "DISPLAY=" + display_ + " timeout 10 xdotool " + args + " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
      pclose(pipe);
    }
    return out;
  }

 private:
  static std::vector<std::string> Environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    return env;
  }
  pid_t pid_ = -1;
  std::string display_;
};

// The window point in the middle of cell (column, row) at the default scale of 2.
std::string At(int column, int row) {
  return std::to_string(((column - 1) * 8 + 4) * 2) + " " +
         std::to_string(((row - 1) * 16 + 8) * 2);
}

void Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST(WindowOnX, MouseAndKeysDrawAndASignalKeepsTheDrawing) {
  if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  std::string directory = std::filesystem::temp_directory_path() / "celbox-x-XXXXXX";
  ASSERT_NE(mkdtemp(directory.data()), nullptr);
  std::string errors = directory + "/stderr";
  int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  pid_t program = Start({CELBOX_BINARY, "--window"}, x.clientEnvironment(), errorFile, directory);
  close(errorFile);
  ASSERT_GT(program, 0);

  std::string window = x.xdotool("search --sync --name '^CelBox$'");
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty()) << "no window";
  Pause();
  const std::string on = "mousemove --window " + window + " ";
  x.xdotool(on + At(5, 22) + " click 1");  // the palette's fifth character
  Pause();
  x.xdotool(on + At(10, 5) + " mousedown 1 sleep 0.1 " + on + At(11, 5) + " sleep 0.1 " + on +
            At(12, 5) + " sleep 0.1 mouseup 1");
  Pause();
  x.xdotool("key --window " + window + " Caps_Lock");  // alone: taken, no lock switched
  x.xdotool("key --window " + window + " alt+b");
  Pause();
  x.xdotool(on + At(20, 8) + " click 1");
  Pause();
  x.xdotool(on + At(30, 12) + " click 1");
  Pause();
  Pause();
  kill(program, SIGTERM);
  EXPECT_EQ(WaitFor(program, 10), 128 + SIGTERM);

  std::ifstream rescue(directory + "/RESCUE.CBX", std::ios::binary);
  std::stringstream content;
  content << rescue.rdbuf();
  std::vector<std::string> rows;
  std::string text = content.str();
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    rows.push_back(text.substr(start, end - start));
  }
  ASSERT_GE(rows.size(), 12u) << text;
  const std::string painted = rows[4];
  ASSERT_EQ(painted.size(), 12u) << painted;
  const char brush = painted[9];
  EXPECT_NE(brush, ' ');
  EXPECT_EQ(painted, std::string(9, ' ') + std::string(3, brush));
  // The box from (20, 8) to (30, 12), drawn with the same character.
  EXPECT_EQ(rows[7], std::string(19, ' ') + std::string(11, brush));
  EXPECT_EQ(rows[9], std::string(19, ' ') + brush + std::string(9, ' ') + brush);
  EXPECT_EQ(rows[11], std::string(19, ' ') + std::string(11, brush));
  std::filesystem::remove_all(directory);
}

}  // namespace
