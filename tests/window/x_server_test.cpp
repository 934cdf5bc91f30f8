// The window on a real X server (Xvfb), driven by xdotool as a user would drive it; skipped where
// either is missing.
#include "support/x_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace celbox::testing {
namespace {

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
  pid_t program =
      StartProcess({CELBOX_BINARY, "--window"}, x.clientEnvironment(), errorFile, directory);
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
  // Text mode with the server's Caps Lock on since the press above and its Num Lock switched on
  // by a press the program takes too: the letters come small, the pad's 4 is Left.
  x.xdotool(on + At(40, 15));
  x.xdotool("key --window " + window + " alt+t");
  Pause();
  x.xdotool("key --window " + window + " a b Num_Lock KP_4 c Escape");
  Pause();
  Pause();
  kill(program, SIGTERM);
  EXPECT_EQ(WaitForExit(program, 10), 128 + SIGTERM);

  std::ifstream rescue(directory + "/RESCUE.CBX", std::ios::binary);
  std::stringstream content;
  content << rescue.rdbuf();
  std::vector<std::string> rows;
  std::string text = content.str();
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    rows.push_back(text.substr(start, end - start));
  }
  ASSERT_GE(rows.size(), 15u) << text;
  const std::string painted = rows[4];
  ASSERT_EQ(painted.size(), 12u) << painted;
  const char brush = painted[9];
  EXPECT_NE(brush, ' ');
  EXPECT_EQ(painted, std::string(9, ' ') + std::string(3, brush));
  // The box from (20, 8) to (30, 12), drawn with the same character.
  EXPECT_EQ(rows[7], std::string(19, ' ') + std::string(11, brush));
  EXPECT_EQ(rows[9], std::string(19, ' ') + brush + std::string(9, ' ') + brush);
  EXPECT_EQ(rows[11], std::string(19, ' ') + std::string(11, brush));
  EXPECT_EQ(rows[14], std::string(39, ' ') + "ac");
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace celbox::testing
