// argv -> command line; the ports (the terminal or the window, the files and printer, the command
// shell, the environment) composed; the run; the exit status.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/failure.h"
#include "base/visible_text.h"
#include "command_line.h"
#include "control/error_recovery.h"
#include "control/exit.h"
#include "control/startup.h"
#include "files/cat.h"
#include "linux/dos_files.h"
#include "linux/shell.h"
#include "linux/signal_policy.h"
#include "linux/standard_output.h"
#include "linux/trace.h"
#include "program/program.h"
#include "terminal/terminal_host.h"
#ifdef CELBOX_WINDOW
#include "window/window_host.h"
#endif

extern char** environ;

namespace {

constexpr const char* kHelp =
    "Usage: celbox [OPTION]... [FILE]\n"
    "  or:  celbox --cat [--color=WHEN] FILE\n"
    "Draw pictures made of characters on an 80 x 25 colour text screen, with the mouse.\n"
    "FILE is a drawing to load at start-up (.CBX is added to a name without extension).\n"
    "\n"
    "      --cat FILE     write the drawing in FILE to standard output as text and exit\n"
    "      --color=WHEN   with --cat, an ANSI file's colours: always, never or auto (when\n"
    "                     standard output is a terminal; the default)\n"
    "      --window       run in a window of its own instead of the terminal\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "      --             end of options (for a FILE whose name starts with '-')\n"
    "\n"
    "Keys: left button paints the chosen character, right button erases; F1 help and\n"
    "colours, F2 other half of the characters, F3 shell, F5 file menu (save, retrieve,\n"
    "print), F9 refresh, F10 clear, Alt-B box, Alt-C copy, Alt-M move, Alt-T text,\n"
    "Ctrl-Z undo, Ctrl-Y redo, Esc cancel or exit.\n"
    "\n"
    "Needs a terminal of at least 80 x 24 cells that reports the mouse, or with --window a\n"
    "graphical display.\n"
    "Full documentation: man celbox\n";

constexpr const char* kVersion =
    "celbox " CELBOX_VERSION
    "\n"
    "Copyright (c) 2026 The CelBox authors\n"
    "License MIT: <https://opensource.org/licenses/MIT>\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr int kFileNotFound = 53;

// As the editor does, a name without an extension that names no file is the drawing NAME.CBX.
std::string CatName(celbox::DosFileSystem& files, std::string name) {
  std::size_t base = name.find_last_of("\\:");
  if (name.find('.', base == std::string::npos ? 0 : base + 1) != std::string::npos) return name;
  try {
    files.openForInput(name);
  } catch (const celbox::Failure& failure) {
    if (failure.number() == kFileNotFound) name += ".CBX";
  }
  return name;
}

// The drawing as text on standard output; errors on standard error.
int Cat(const celbox::Arguments& args) {
  const std::string& file = args.files.front();
  bool colours =
      args.colours == "always" || (args.colours == "auto" && celbox::StandardOutputIsTerminal());
  std::string text;
  try {
    celbox::DosFileSystem files("/", ".", "");
    // Any Linux path: a long name is read through its alias.
    std::string name = CatName(files, files.dosNameOf(file));
    std::unique_ptr<celbox::FileStream> stream = files.openForInput(name);
    text = celbox::DrawingText(celbox::ReadDrawingFile(name, *stream), colours);
  } catch (const celbox::Failure& failure) {
    std::fprintf(stderr, "celbox: %s: %s\n", celbox::VisibleText(file).c_str(),
                 celbox::FailureMessage(failure.number()));
    return 1;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::perror("celbox: standard output");
    return 1;
  }
  return 0;
}

std::string CurrentDirectory() {
  std::error_code error;
  std::filesystem::path current = std::filesystem::current_path(error);
  return error ? std::string(".") : current.string();
}

#ifndef CELBOX_WINDOW
// The window program in this one's place, with the same arguments: beside this program (in the
// build tree), else where it is installed, relative to this program. Returns only when there is
// none to start, with the reason; `option` is the one that asked for it.
std::string StartWindowProgram(char** argv, std::string_view option) {
#ifdef CELBOX_WINDOW_PROGRAM
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "cannot find the window program: /proc/self/exe: " + error.message();
  execv((self.parent_path() / "celbox-window").c_str(), argv);
  std::filesystem::path installed = (self.parent_path() / CELBOX_WINDOW_PROGRAM).lexically_normal();
  execv(installed.c_str(), argv);
  // The window is a package of its own; one that is there but does not start is another fault.
  if (errno != ENOENT && errno != ENOTDIR) {
    return "cannot start the window program " + installed.string() + ": " +
           std::generic_category().message(errno);
  }
  return std::string(option) +
         " needs the celbox-window package, which is not installed: apt install celbox-window";
#else
  static_cast<void>(argv);
  static_cast<void>(option);
  return "this build has no window (it was built without SDL2)";
#endif
}
#endif

// The line that names the rescue file, or says there is none; it names a path under HOME, which
// is outside text.
void SayWhatBecameOfTheDrawing(const celbox::Program& program) {
  if (!program.rescueNotice.empty()) {
    std::fprintf(stderr, "%s\n", celbox::VisibleText(program.rescueNotice).c_str());
  }
}

std::vector<std::string> Environment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) env.emplace_back(*entry);
  return env;
}

}  // namespace

int main(int argc, char** argv) {
  celbox::Arguments args;
  if (!celbox::ParseCommandLine(argc, argv, args)) return 2;
  if (args.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.version) {
    std::fputs(kVersion, stdout);
    return 0;
  }
  if (args.mode == celbox::RunMode::kCat) return Cat(args);

  std::string error;
  if (!celbox::trace::Start(error)) {
    std::fprintf(stderr, "celbox: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<celbox::Display> display;
  if (args.mode == celbox::RunMode::kWindow) {
#ifdef CELBOX_WINDOW
    display = celbox::WindowHost::Open(error, {});
#else
    error = StartWindowProgram(argv, "--window");
#endif
  } else {
    display = celbox::MakeTerminalHost(error);
  }
  if (!display) {
    std::fprintf(stderr, "celbox: %s\n", celbox::VisibleText(error).c_str());
    return 1;
  }
  const char* printer = std::getenv("CELBOX_LPT1");
  celbox::DosFileSystem files("/", CurrentDirectory(), printer ? printer : "");
  celbox::ProcessShell shell;
  celbox::Program program({*display, files, shell, Environment()});
  // A long Linux name goes in as its alias, which the save prompt then offers.
  std::string name = args.files.empty() ? "" : files.dosNameOf(args.files.front());
#ifdef CELBOX_WINDOW
  if (args.mode == celbox::RunMode::kWindow) {
    // A display that went away cannot be returned to: the drawing is kept from where that was
    // found, and the process ends there.
    celbox::WindowHost::OnDisplayLost([&program] {
      int status = celbox::KeepDrawingAtEndFromOutside(program, 0);
      SayWhatBecameOfTheDrawing(program);
      std::fflush(stderr);
      _exit(status);
    });
  }
#endif
  int status = celbox::RunProgram(program, name);
  // The terminal is given back by now: the line stays readable on the normal screen.
  SayWhatBecameOfTheDrawing(program);
  if (program.endSignal != 0 && !celbox::IsCrashSignal(program.endSignal)) {
    // Ended by a signal: the one who sent it sees it so. A crash signal sent from outside ends
    // with its status instead, since the signal itself would leave a core of a sound program.
    std::signal(program.endSignal, SIG_DFL);
    std::raise(program.endSignal);
  }
  return status;
}
