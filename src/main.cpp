// argv -> command line; the ports (the terminal or the window, the files and printer, the command
// shell, the environment) composed; the run; the exit status.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "art/art_check.h"
#include "art/art_image.h"
#include "art/cat.h"
#include "art/sauce_edit.h"
#include "base/cp437.h"
#include "base/failure.h"
#include "base/sauce.h"
#include "base/visible_text.h"
#include "command_line.h"
#include "control/error_recovery.h"
#include "control/exit.h"
#include "control/key_table.h"
#include "control/startup.h"
#include "linux/dos_files.h"
#include "linux/shell.h"
#include "linux/signal_policy.h"
#include "linux/standard_output.h"
#include "linux/trace.h"
#include "program/program.h"
#include "terminal/terminal_host.h"
#ifdef CELBOX_WINDOW
#include "window/picture.h"
#include "window/window_host.h"
#endif

extern char** environ;

namespace {

constexpr const char* kHelp =
    "Usage: celbox [OPTION]... [FILE]\n"
    "  or:  celbox --cat [--color=WHEN] FILE\n"
    "  or:  celbox --png [--scale=N] [--screen] FILE [OUT.png]\n"
    "  or:  celbox --sauce FILE\n"
    "  or:  celbox --sauce-set FIELD=VALUE... FILE\n"
    "  or:  celbox --sauce-strip FILE\n"
    "  or:  celbox --check FILE...\n"
    "Draw pictures made of characters on an 80 x 25 colour text screen, with the mouse.\n"
    "FILE is a drawing to load at start-up (.CBX is added to a name without extension).\n"
    "\n"
    "      --cat FILE     write the drawing in FILE to standard output as text and exit\n"
    "      --color=WHEN   with --cat, an ANSI file's colours: always, never or auto (when\n"
    "                     standard output is a terminal; the default)\n"
    "      --png FILE     write the drawing in FILE as a PNG picture (640 x 336 pixels, the\n"
    "                     VGA font and colours) to OUT.png, else FILE with .png for its\n"
    "                     extension, and exit\n"
    "      --scale=N      with --png, each pixel N x N (1 to 16)\n"
    "      --screen       with --png, the whole screen of 25 rows as the program starts\n"
    "                     with FILE, not the drawing alone\n"
    "      --sauce FILE   write the SAUCE record of FILE (title, author, ...) one field a\n"
    "                     line and exit; status 1 when it has none\n"
    "      --sauce-set FIELD=VALUE... FILE\n"
    "                     set the SAUCE title, author, group, date (CCYYMMDD) or comments\n"
    "                     of FILE, its picture's bytes untouched; a file without a record\n"
    "                     gets one\n"
    "      --sauce-strip FILE  remove the SAUCE record of FILE\n"
    "      --check FILE...  report what would make other programs show each FILE wrong,\n"
    "                     one finding a line; status 1 with findings, 2 when unreadable\n"
    "      --ice          start a new drawing in iCE colours: bright backgrounds, no blink\n"
    "      --window       run in a window of its own instead of the terminal\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "      --             end of options (for a FILE whose name starts with '-')\n"
    "\n";
// Between the two: the keys, from the key table.
constexpr const char* kHelpEnd =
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

// The drawing in the file named on the command line, as a retrieve loads it; nothing, with the
// reason on standard error, when it cannot be read.
std::optional<celbox::LoadedDrawing> LoadNamedDrawing(const std::string& file) {
  try {
    celbox::DosFileSystem files("/", ".", "");
    // Any Linux path, named as the editor names it: a long name is read through its alias, and
    // the name's letters are code page 437 as the editor takes them (a UTF-8 "é" is one code).
    std::string name = files.commandLineNameOf(file);
    if (std::string typed; celbox::Utf8ToCp437(name, typed)) name = typed;
    name = CatName(files, name);
    std::unique_ptr<celbox::FileStream> stream = files.openForInput(name);
    celbox::LoadedDrawing loaded = celbox::ReadDrawingFile(name, *stream);
    for (const std::string& notice : loaded.notices) {
      std::fprintf(stderr, "celbox: %s: %s\n", celbox::VisibleText(file).c_str(),
                   celbox::VisibleText(notice).c_str());
    }
    return loaded;
  } catch (const celbox::DrawingRefused& refused) {
    std::fprintf(stderr, "celbox: %s: %s\n", celbox::VisibleText(file).c_str(),
                 celbox::VisibleText(refused.reason()).c_str());
    return std::nullopt;
  } catch (const celbox::Failure& failure) {
    std::fprintf(stderr, "celbox: %s: %s\n", celbox::VisibleText(file).c_str(),
                 celbox::FailureMessage(failure.number()));
    return std::nullopt;
  }
}

// The drawing as text on standard output (or with --sauce its SAUCE record, status 1 and nothing
// written when it has none); errors on standard error.
int Cat(const celbox::Arguments& args) {
  bool colours =
      args.colours == "always" || (args.colours == "auto" && celbox::StandardOutputIsTerminal());
  std::optional<celbox::LoadedDrawing> drawing = LoadNamedDrawing(args.files.front());
  if (!drawing) return 1;
  const std::optional<celbox::SauceRecord>& sauce = drawing->drawing.properties.sauce;
  if (args.mode == celbox::RunMode::kSauce && !sauce) return 1;
  std::string text = args.mode == celbox::RunMode::kSauce ? celbox::DescribeSauce(*sauce)
                                                          : celbox::DrawingText(*drawing, colours);
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::perror("celbox: standard output");
    return 1;
  }
  return 0;
}

// A file's bytes, whole, for the commands that read and rewrite one (or nothing, with the
// reason on standard error).
std::optional<std::string> ReadWholeFile(celbox::DosFileSystem& files, const std::string& file,
                                         std::string& dosName) {
  try {
    dosName = files.dosNameOf(file);
    std::unique_ptr<celbox::FileStream> stream = files.openForInput(dosName);
    std::string bytes(static_cast<std::size_t>(stream->size()), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
      std::size_t n = stream->readAt(got, bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      got += n;
    }
    bytes.resize(got);
    return bytes;
  } catch (const celbox::Failure& failure) {
    std::fprintf(stderr, "celbox: %s: %s\n", celbox::VisibleText(file).c_str(),
                 celbox::FailureMessage(failure.number()));
    return std::nullopt;
  }
}

// Today as SAUCE writes a date, CCYYMMDD.
std::string TodayAsSauceDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[40];
  std::snprintf(date, sizeof date, "%04d%02d%02d", std::clamp(local.tm_year + 1900, 0, 9999),
                std::clamp(local.tm_mon + 1, 1, 12), std::clamp(local.tm_mday, 1, 31));
  return date;
}

// --sauce-set and --sauce-strip: the file rewritten through a safe save (a temporary file that
// replaces it once complete), its picture's bytes as they were. Status 2 for an assignment the
// record cannot hold, 1 for a file that cannot be read or written (or, stripped, has no record).
int EditSauce(const celbox::Arguments& args) {
  const std::string& file = args.files.back();
  celbox::DosFileSystem files("/", ".", "");
  std::string dosName;
  std::optional<std::string> bytes = ReadWholeFile(files, file, dosName);
  if (!bytes) return 1;
  const celbox::ArtBytes split = celbox::SplitSauce(*bytes);
  std::string written;
  if (args.mode == celbox::RunMode::kSauceStrip) {
    if (!split.sauce) {
      std::fprintf(stderr, "celbox: %s: has no SAUCE record\n", celbox::VisibleText(file).c_str());
      return 1;
    }
    written = celbox::WithoutSauce(*bytes);
  } else {
    celbox::SauceRecord record =
        split.sauce ? *split.sauce : celbox::NewSauceFor(dosName, split.art, TodayAsSauceDate());
    for (std::size_t i = 0; i + 1 < args.files.size(); ++i) {
      if (std::string error = celbox::SetSauceField(record, args.files[i]); !error.empty()) {
        std::fprintf(stderr, "celbox: %s\n", celbox::VisibleText(error).c_str());
        return 2;
      }
    }
    written = celbox::WithSauce(*bytes, record);
  }
  try {
    std::unique_ptr<celbox::FileStream> out = files.openForOutput(dosName);
    // A name that reaches the printer is no file to rewrite.
    if (out->isDevice()) throw celbox::Failure(celbox::failures::kAccessError);
    out->write(written);
    out->close();
  } catch (const celbox::Failure& failure) {
    std::fprintf(stderr, "celbox: %s: %s\n", celbox::VisibleText(file).c_str(),
                 celbox::FailureMessage(failure.number()));
    return 1;
  }
  return 0;
}

// --check: one line a finding, "FILE: what: detail"; status 0 when every file is clean, 1 with
// findings, 2 when some file cannot be read.
int CheckFiles(const celbox::Arguments& args) {
  celbox::DosFileSystem files("/", ".", "");
  int status = 0;
  for (const std::string& file : args.files) {
    std::string dosName;
    std::optional<std::string> bytes = ReadWholeFile(files, file, dosName);
    if (!bytes) {
      status = 2;
      continue;
    }
    for (const celbox::ArtFinding& finding : celbox::CheckArtFile(dosName, *bytes)) {
      std::printf("%s: %s: %s\n", celbox::VisibleText(file).c_str(), finding.what.c_str(),
                  celbox::VisibleText(finding.detail).c_str());
      status = std::max(status, 1);
    }
  }
  if (std::fflush(stdout) != 0) return 2;
  return status;
}

#ifdef CELBOX_WINDOW
// The picture's name where none is given: the drawing's, with .png for its extension.
std::string PictureNameFor(const std::string& drawing) {
  std::size_t base = drawing.find_last_of('/');
  base = base == std::string::npos ? 0 : base + 1;
  std::size_t dot = drawing.find_last_of('.');
  std::string name =
      drawing.substr(0, dot != std::string::npos && dot > base ? dot : std::string::npos);
  name += ".png";
  // Never the drawing itself.
  return name == drawing ? drawing + ".png" : name;
}

// The end of a run whose screen has been kept.
struct ScreenShown {};

// A display for the picture of the program's screen: the program starts on it, with its own
// clock running without real waits, until it first waits for input; what it shows then is kept.
class ScreenKeeper : public celbox::Display {
 public:
  const celbox::Frame& frame() const { return frame_; }

  void pollInput(std::vector<celbox::InputEvent>&, int waitMs) override {
    // A program that only ever polls has settled too, by a while.
    if (waitMs < 0 || ++polls_ > kPollsToSettle) throw ScreenShown{};
    now_ += waitMs;
  }
  double timeOfDay() override { return 12 * 3600.0; }
  int64_t monotonicMs() override { return now_; }
  celbox::CalendarDate today() override { return {2026, 1, 1}; }
  void present(const celbox::Frame& frame) override { frame_ = frame; }
  void bell() override {}
  int mouseButtons() override { return 2; }
  void runShell(celbox::CommandShell&, const std::string&, const std::vector<std::string>&,
                const celbox::Frame&, const std::vector<std::string>&) override {}
  void restore(bool) override {}

 private:
  static constexpr int kPollsToSettle = 100000;
  celbox::Frame frame_{};
  int64_t now_ = 0;
  int polls_ = 0;
};

// The screen of 25 rows as the program starts with the drawing: its palette, its status line.
celbox::Frame StartScreenWith(const std::string& file) {
  ScreenKeeper screen;
  celbox::DosFileSystem files("/", ".", "");
  celbox::ProcessShell shell;
  celbox::Program program({screen, files, shell, {}});
  program.displayShowsFonts = true;  // the picture draws the file's font
  try {
    celbox::RunProgram(program, files.commandLineNameOf(file));
  } catch (const ScreenShown&) {
  }
  return screen.frame();
}

// The drawing (or the screen) as a PNG picture; errors on standard error.
int Picture(const celbox::Arguments& args) {
  const std::string& file = args.files.front();
  const std::string out = args.files.size() > 1 ? args.files[1] : PictureNameFor(file);
  celbox::PictureOptions options;
  options.scale = args.scale;
  celbox::Frame frame;
  std::optional<celbox::LoadedDrawing> drawing;
  if (args.screen) {
    // The program's own start-up reads the file, and says on the screen when it cannot.
    if (!LoadNamedDrawing(file)) return 1;
    frame = StartScreenWith(file);
    options.ice = frame.ice;
  } else {
    drawing = LoadNamedDrawing(file);
    if (!drawing) return 1;
    const celbox::DrawingProperties& properties = drawing->drawing.properties;
    options.ice = properties.ice;
    // The file's own palette and font, as a VGA would show them.
    options.palette = properties.palette;
    if (properties.font) {
      options.font = std::make_shared<const celbox::ScreenFont>(celbox::ScreenFont{
          properties.font->height, properties.font->glyphs, properties.font->bitmap});
    }
  }
  std::string error;
  std::optional<celbox::VgaFont> font = celbox::VgaFont::Load(celbox::VgaFont::kDefaultPath, error);
  // The whole drawing, as wide and as tall as it is; the screen as the screen is.
  auto write = [&] {
    if (!drawing) return celbox::WritePicture(*font, frame, options, out, error);
    const celbox::Drawing& cells = drawing->drawing;
    return celbox::WriteCellsPicture(
        *font, cells.columns(), cells.rows(),
        [&cells](int row, int column) { return cells.at(row, column); }, options, out, error);
  };
  if (!font || !write()) {
    std::fprintf(stderr, "celbox: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
#endif

#ifndef CELBOX_WINDOW
// An absolute path without its . and .. parts, as "/usr/libexec/celbox/celbox-window" for
// "/usr/bin/../libexec/celbox/celbox-window": the name the program is known by.
[[maybe_unused]] std::string WithoutDotDot(const std::string& path) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; at < path.size();) {
    std::size_t slash = std::min(path.find('/', at), path.size());
    std::string part = path.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    at = slash + 1;
  }
  std::string normal;
  for (const std::string& part : parts) normal += "/" + part;
  return normal.empty() ? "/" : normal;
}

// The window program in this one's place, with the same arguments: beside this program (in the
// build tree), else where it is installed, relative to this program. Returns only when there is
// none to start, with the reason; `option` is the one that asked for it.
std::string StartWindowProgram(char** argv, std::string_view option) {
#ifdef CELBOX_WINDOW_PROGRAM
  std::string self(256, '\0');
  for (ssize_t n; (n = readlink("/proc/self/exe", self.data(), self.size())) >= 0;) {
    if (static_cast<std::size_t>(n) < self.size()) {
      self.resize(static_cast<std::size_t>(n));
      break;
    }
    self.resize(self.size() * 2);  // cut short: a longer name
  }
  if (self.empty() || self[0] != '/') {
    return "cannot find the window program: /proc/self/exe: " +
           std::generic_category().message(errno);
  }
  const std::string directory = self.substr(0, self.find_last_of('/') + 1);
  execv((directory + "celbox-window").c_str(), argv);
  const std::string installed = WithoutDotDot(directory + CELBOX_WINDOW_PROGRAM);
  execv(installed.c_str(), argv);
  // The window is a package of its own; one that is there but does not start is another fault.
  if (errno != ENOENT && errno != ENOTDIR) {
    return "cannot start the window program " + installed + ": " +
           std::generic_category().message(errno);
  }
  return std::string(option) +
         " needs the celbox-window package, which is not installed: apt install celbox-window";
#else
  static_cast<void>(argv);
  static_cast<void>(option);
  return "this build has no window (it was built without XCB and xkbcommon)";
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
    std::fputs((std::string(kHelp) + celbox::KeysHelp() + kHelpEnd).c_str(), stdout);
    return 0;
  }
  if (args.version) {
    std::fputs(kVersion, stdout);
    return 0;
  }
  if (args.mode == celbox::RunMode::kCat || args.mode == celbox::RunMode::kSauce) return Cat(args);
  if (args.mode == celbox::RunMode::kSauceSet || args.mode == celbox::RunMode::kSauceStrip) {
    return EditSauce(args);
  }
  if (args.mode == celbox::RunMode::kCheck) return CheckFiles(args);
  if (args.mode == celbox::RunMode::kPicture) {
#ifdef CELBOX_WINDOW
    return Picture(args);
#else
    // The window program has the font and the painter.
    std::fprintf(stderr, "celbox: %s\n", StartWindowProgram(argv, "--png").c_str());
    return 1;
#endif
  }

  std::string error;
  // The trace is made only for a start that can go on, and before the terminal is taken, so
  // that it has the modes set; a trace refused leaves the terminal as it was.
  auto startTrace = [&error] {
    if (celbox::trace::Start(error)) return true;
    std::fprintf(stderr, "celbox: %s\n", celbox::VisibleText(error).c_str());
    return false;
  };
  std::unique_ptr<celbox::Display> display;
  if (args.mode == celbox::RunMode::kWindow) {
#ifdef CELBOX_WINDOW
    display = celbox::WindowHost::Open(error, {});
    if (display && !startTrace()) return 1;
#else
    error = StartWindowProgram(argv, "--window");
#endif
  } else if (celbox::TerminalThere(error)) {
    if (!startTrace()) return 1;
    const std::vector<uint8_t> altKeys = celbox::AltHotKeyScans();
    display = celbox::MakeTerminalHost(error, altKeys);
  }
  if (!display) {
    std::fprintf(stderr, "celbox: %s\n", celbox::VisibleText(error).c_str());
    return 1;
  }
  const char* printer = std::getenv("CELBOX_LPT1");
  // The directory the program starts in, held open: relative names stay there when it is renamed
  // meanwhile, and whatever the length of its path.
  celbox::DosFileSystem files("/", ".", printer ? printer : "");
  celbox::ProcessShell shell;
  celbox::Program program({*display, files, shell, Environment()});
  program.newDrawingsIce = args.ice;
  program.displayShowsFonts = args.mode == celbox::RunMode::kWindow;
  celbox::StartNewDrawingProperties(program);
  // A long Linux name goes in as its alias, which the save prompt then offers.
  std::string name = args.files.empty() ? "" : files.commandLineNameOf(args.files.front());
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
  celbox::trace::Flush();
  // The terminal is given back by now: the line stays readable on the normal screen.
  SayWhatBecameOfTheDrawing(program);
  if (program.endSignal != 0 && !celbox::IsCrashSignal(program.endSignal)) {
    // Ended by a signal: the one who sent it sees it so. A crash signal sent from outside ends
    // with its status instead, since the signal itself would leave a core of a sound program.
    celbox::RaiseWithDefault(program.endSignal);
  }
  return status;
}
