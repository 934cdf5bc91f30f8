// argv -> command line, the terminal host, the run, the exit status.
#include <cstdio>
#include <string>
#include <string_view>

#include "control/program.h"
#include "control/startup.h"
#include "host/terminal_host.h"

namespace {

constexpr const char* kUsage =
    "Usage: celbox [FILE]\n"
    "A mouse-driven editor for pictures made of characters on an 80 x 25 colour text screen.\n"
    "FILE is a drawing to load at start-up (.CBX is added to a name without extension).\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "  --         end of options\n"
    "\n"
    "Needs a terminal of at least 80 x 24 cells that reports the mouse (xterm and most others).\n"
    "In the program: F1 help, F5 file menu, Esc exit.\n";

// The program's arguments joined by single blanks; "/" becomes "\" so that a Linux path names
// the same file as its DOS form.
std::string CommandLineOf(int argc, char** argv, bool& showHelp, bool& showVersion, bool& bad) {
  std::string line;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (options && arg.starts_with("--")) {
      if (arg == "--help") {
        showHelp = true;
      } else if (arg == "--version") {
        showVersion = true;
      } else {
        std::fprintf(stderr, "celbox: unknown option %s\n", argv[i]);
        bad = true;
      }
      continue;
    }
    if (!line.empty()) line += ' ';
    line += arg;
  }
  for (char& c : line) {
    if (c == '/') c = '\\';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  bool showHelp = false, showVersion = false, bad = false;
  std::string commandLine = CommandLineOf(argc, argv, showHelp, showVersion, bad);
  if (bad) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (showHelp) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (showVersion) {
    std::printf("celbox %s\n", CELBOX_VERSION);
    return 0;
  }

  std::string error;
  std::unique_ptr<celbox::Host> host = celbox::MakeTerminalHost(error);
  if (!host) {
    std::fprintf(stderr, "celbox: %s\n", error.c_str());
    return 1;
  }
  celbox::Program program(*host);
  return celbox::RunProgram(program, commandLine);
}
