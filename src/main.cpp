// argv -> command line; the ports (the terminal, the files and printer, the command shell, the
// environment) composed; the run; the exit status.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/failure.h"
#include "control/error_recovery.h"
#include "control/program.h"
#include "control/startup.h"
#include "files/cat.h"
#include "host/dos_files.h"
#include "host/shell.h"
#include "host/standard_output.h"
#include "host/terminal_host.h"

extern char** environ;

namespace {

constexpr const char* kUsage =
    "Usage: celbox [FILE]\n"
    "A mouse-driven editor for pictures made of characters on an 80 x 25 colour text screen.\n"
    "FILE is a drawing to load at start-up (.CBX is added to a name without extension).\n"
    "\n"
    "  --cat FILE     write the drawing in FILE to standard output as text and exit\n"
    "  --color=WHEN   with --cat, an ANSI file's colours: always, never or auto (when\n"
    "                 standard output is a terminal; the default)\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n"
    "  --             end of options\n"
    "\n"
    "Needs a terminal of at least 80 x 24 cells that reports the mouse (xterm and most others).\n"
    "In the program: F1 help, F5 file menu, Esc exit.\n";

struct CatRequest {
  bool asked = false;
  std::string file;
  std::string colours = "auto";
};

// "/" becomes "\" so that a Linux path names the same file as its DOS form.
std::string DosNameOf(std::string_view path) {
  std::string name(path);
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// The drawing as text on standard output; errors on standard error.
int Cat(const CatRequest& cat) {
  bool colours =
      cat.colours == "always" || (cat.colours == "auto" && celbox::StandardOutputIsTerminal());
  std::string text;
  try {
    celbox::DosFileSystem files("/", ".", "");
    std::string name = DosNameOf(cat.file);
    std::unique_ptr<celbox::FileStream> stream;
    celbox::LoadedDrawing drawing = celbox::ReadDrawingFile(
        name, [&] { return files.openForInput(name); }, stream);
    text = celbox::DrawingText(drawing, colours);
  } catch (const celbox::Failure& failure) {
    std::fprintf(stderr, "celbox: %s: %s\n", cat.file.c_str(),
                 celbox::FailureMessage(failure.number()));
    return 1;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::perror("celbox: standard output");
    return 1;
  }
  return 0;
}

// The program's arguments joined by single blanks, as a DOS name.
std::string CommandLineOf(int argc, char** argv, bool& showHelp, bool& showVersion, bool& bad,
                          CatRequest& cat) {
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
      } else if (arg == "--cat" && i + 1 < argc) {
        cat.asked = true;
        cat.file = argv[++i];
      } else if (arg == "--color" || arg.starts_with("--color=")) {
        cat.colours = arg == "--color" ? "always" : arg.substr(8);
        if (cat.colours != "always" && cat.colours != "never" && cat.colours != "auto") {
          std::fprintf(stderr, "celbox: invalid argument '%s' for '--color'\n",
                       cat.colours.c_str());
          bad = true;
        }
      } else {
        std::fprintf(stderr, "celbox: unknown option %s\n", argv[i]);
        bad = true;
      }
      continue;
    }
    if (!line.empty()) line += ' ';
    line += arg;
  }
  return DosNameOf(line);
}

std::string CurrentDirectory() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::string(".") : current.string();
}

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
  return env;
}

}  // namespace

int main(int argc, char** argv) {
  bool showHelp = false, showVersion = false, bad = false;
  CatRequest cat;
  std::string commandLine = CommandLineOf(argc, argv, showHelp, showVersion, bad, cat);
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
  if (cat.asked) return Cat(cat);

  std::string error;
  std::unique_ptr<celbox::Display> display = celbox::MakeTerminalHost(error);
  if (!display) {
    std::fprintf(stderr, "celbox: %s\n", error.c_str());
    return 1;
  }
  const char* printer = std::getenv("CELBOX_LPT1");
  celbox::DosFileSystem files("/", CurrentDirectory(), printer ? printer : "");
  celbox::ProcessShell shell;
  celbox::Program program({*display, files, shell, Environment()});
  return celbox::RunProgram(program, commandLine);
}
