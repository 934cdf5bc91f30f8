// The program in a real xterm with xterm's own default settings (Alt keys not sent as ESC and the
// key), on a real X server (Xvfb), driven by real X key and pointer events (xdotool); skipped
// where xterm, Xvfb or xdotool is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_terminal.h"
#include "support/x_server.h"

namespace celbox::testing {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

bool Eventually(const std::function<bool()>& holds, double seconds = 10) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Ends the xterm (and so what runs in it) should the test stop before it has ended; -1 once it
// has been waited for.
struct Reaper {
  pid_t pid;
  ~Reaper() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

TEST(XtermE2e, AltKeysWorkInAStockXtermAndItsSettingIsBackAfterwards) {
  for (const char* program : {"xterm", "Xvfb", "xdotool"}) {
    if (!Installed(program)) GTEST_SKIP() << "needs " << program;
  }
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  ScratchDirectory dir;
  const std::string& d = dir.path();
  // No resources of the developer's own: a home without them, none named elsewhere. A UTF-8
  // locale, so that xterm sends Alt-b as the two bytes of "â".
  std::vector<std::string> env;
  for (const std::string& e : x.clientEnvironment()) {
    if (!e.starts_with("HOME=") && !e.starts_with("XENVIRONMENT=") &&
        !e.starts_with("XAPPLRESDIR=") && !e.starts_with("XUSERFILESEARCHPATH=") &&
        !e.starts_with("LC_ALL=")) {
      env.push_back(e);
    }
  }
  env.push_back("HOME=" + d);
  env.push_back("LC_ALL=C.UTF-8");
  // After the program, the shell records its status and then the two bytes Alt-b sends now.
  const std::string script =
      "\"$0\"; echo $? > status; stty raw -echo; head -c 2 > after; sleep 0.2";
  // The xterm log is the program's output: what it shows, in order.
  const std::string log = d + "/output.log";
  pid_t xterm = StartProcess({"xterm", "-geometry", "80x25", "-T", "celbox-xterm", "-l", "-lf", log,
                              "-e", "sh", "-c", script, CELBOX_BINARY},
                             env, -1, d);
  ASSERT_GT(xterm, 0);
  Reaper reaper{xterm};
  auto shows = [&](const std::string& text) {
    return Eventually([&] { return Contents(log).find(text) != std::string::npos; });
  };
  // Does `action` and waits until the program has answered it and gone quiet. (The program
  // writes only the cells that change, so a new prompt's text need not appear whole.)
  auto answered = [&](const std::string& action) {
    std::size_t before = Contents(log).size();
    x.xdotool(action);
    if (!Eventually([&] { return Contents(log).size() > before; })) return false;
    for (std::size_t seen = 0; seen != Contents(log).size();) {
      seen = Contents(log).size();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
  };

  std::string window = x.xdotool("search --sync --name '^celbox-xterm$'");
  window = window.substr(0, window.find('\n'));
  ASSERT_FALSE(window.empty()) << "no xterm window";
  ASSERT_TRUE(shows("MOUSE:")) << Contents(log);
  // The cell size from the window's size: 80 x 25 cells inside xterm's border of 2 pixels.
  std::istringstream geometry(x.xdotool("getwindowgeometry --shell " + window));
  int width = 0, height = 0;
  for (std::string line; std::getline(geometry, line);) {
    if (line.starts_with("WIDTH=")) width = std::stoi(line.substr(6));
    if (line.starts_with("HEIGHT=")) height = std::stoi(line.substr(7));
  }
  ASSERT_GT(width, 80);
  auto at = [&](int column, int row) {
    return "mousemove --window " + window + " " +
           std::to_string(2 + (column - 1) * (width - 4) / 80 + (width - 4) / 160) + " " +
           std::to_string(2 + (row - 1) * (height - 4) / 25 + (height - 4) / 50);
  };
  x.xdotool(at(40, 12));  // the keyboard follows the pointer: no window manager here

  x.xdotool("key alt+b");
  ASSERT_TRUE(shows("choose FIRST cornor")) << "Alt-b did not start the box tool";
  ASSERT_TRUE(answered(at(5, 3) + " click 1"));
  ASSERT_TRUE(answered(at(15, 7) + " click 1"));
  ASSERT_TRUE(answered("key F5"));
  ASSERT_TRUE(answered("type s"));
  ASSERT_TRUE(answered("type BOXES"));
  x.xdotool("key Return");
  const std::string saved = d + "/BOXES.CBX";
  const std::string top = "\r\n    \xDA" + std::string(9, '\xC4') + "\xBF\r\n";
  ASSERT_TRUE(Eventually([&] { return Contents(saved).find(top) != std::string::npos; }))
      << "no box saved:\n"
      << Contents(saved);
  EXPECT_NE(Contents(saved).find("\r\n    \xB3" + std::string(9, ' ') + "\xB3\r\n"),
            std::string::npos);

  ASSERT_TRUE(answered("key Escape"));
  x.xdotool("type y");
  ASSERT_TRUE(Eventually([&] { return Contents(d + "/status") == "0\n"; }, 15))
      << "the program did not end well";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the shell reads the keys
  x.xdotool("key alt+b");
  ASSERT_TRUE(Eventually([&] { return Contents(d + "/after").size() == 2; }));
  EXPECT_EQ(Contents(d + "/after"), "\xC3\xA2") << "xterm's own Alt setting is back";
  int status = WaitForExit(xterm, 5);
  if (status >= 0) reaper.pid = -1;
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace celbox::testing
