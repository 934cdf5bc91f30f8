// The end-to-end harness: the built program in a pseudo-terminal, its output read through
// libvterm, a real terminal emulator. Tests send the bytes a terminal would send (keys, SGR mouse
// reports) and read the emulated screen back. Every wait has a timeout; the destructor kills the
// child's whole process group, so a failing test never hangs or leaves a process behind. The
// developer's own printer and shell settings are not passed on.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/scratch_directory.h"

struct VTerm;
struct VTermScreen;

namespace celbox::testing {

struct PtyOptions {
  std::vector<std::string> arguments;    // the program's arguments (not its name)
  std::string workingDirectory;          // empty: a scratch directory of its own
  std::vector<std::string> environment;  // NAME=value entries added to (or replacing) the parent's
  std::string term = "xterm-256color";   // TERM; empty leaves TERM unset
#ifdef CELBOX_BINARY
  std::string binary = CELBOX_BINARY;  // the program under test
#else
  std::string binary;
#endif
  int rows = 25;
  int columns = 80;
  bool utf8 = true;  // false: the emulator takes each byte for a character (an ISO-8859-1 locale)
  bool answerKittyQuery = false;  // reply to CSI ? u as a kitty-protocol terminal would
  // Reply to the question after the Alt keys' Esc mode (CSI ? 1036 $ p) as a terminal with it
  // set (1) or reset (2) would; 0 leaves the reply to the emulator, which does not know the mode.
  int altModeReply = 0;
  // The same for the mouse reports in pixels (CSI ? 1016 $ p).
  int pixelMouseReply = 0;
  // A cell's size in pixels, as the pty's window size tells it (0: not told).
  int cellPixelWidth = 0;
  int cellPixelHeight = 0;
  bool answersAtAll = true;         // false: a terminal that replies to no query, not even CSI c
  bool controllingTerminal = true;  // false: the pty is on the standard descriptors only
  std::vector<int> ignoredSignals;  // ignored when the program starts, as nohup leaves SIGHUP
  // Run as a job-control shell runs a command: in a process group of its own in the foreground,
  // under a parent in the same session, so that a stop really stops it. The parent takes the
  // terminal back while the job is stopped, until bringBack().
  bool asJob = false;
};

class PtyTerminal {
 public:
  explicit PtyTerminal(PtyOptions options = {});
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  bool started() const { return pid_ > 0; }

  // --- Input to the program.
  void send(std::string_view bytes);
  void text(std::string_view utf8) { send(utf8); }
  void enter() { send("\r"); }
  void esc() { send("\x1b"); }
  void alt(char letter);  // ESC and the letter, as legacy terminals send Alt+key
  void fkey(int n);       // F1..F12 in xterm's form, no modifiers
  // SGR mouse reports (1-based cells). button: 0 left, 1 middle, 2 right.
  void move(int column, int row, int heldButton = -1);
  void press(int column, int row, int button = 0);
  void release(int column, int row, int button = 0);
  void click(int column, int row, int button = 0);
  // Press at the start, motion with the button held through every cell of the straight path,
  // release at the end; waits `stepMs` between reports so the program sees each cell.
  void drag(int fromColumn, int fromRow, int toColumn, int toRow, int button = 0, int stepMs = 15);
  void resize(int rows, int columns);
  void signal(int sig);  // to the program itself
  // The job is stopped (asJob).
  bool programStopped() const;
  // As a shell's fg: the terminal to the stopped job again, and a SIGCONT to it (asJob).
  void bringBack();
  // The terminal goes away: its other side is closed, as when a window is shut.
  void closeTerminal();
  // Puts the line discipline into cooked mode behind the program's back, as a shell does when
  // it takes the terminal back from a stopped job.
  void makeCooked();
  // The terminal stops taking the program's output (as on an XOFF from it): the program's writes
  // block until stopped is false again.
  void stopOutput(bool stopped);

  // --- Output of the program.
  // Reads what the program wrote for up to `timeoutMs` (returns early once something came and
  // the stream paused). Returns false when the program's side is closed.
  bool pump(int timeoutMs = 20);
  // Pumps until the predicate holds or the time is up.
  bool waitFor(const std::function<bool()>& predicate, double timeoutSeconds = 5);
  // The screen shows `utf8` from (row, column) on.
  bool waitForText(int row, int column, std::string_view utf8, double timeoutSeconds = 5);
  // Pumps until the output stops changing for `quietMs`.
  void settle(int quietMs = 100, double timeoutSeconds = 5);

  // --- The emulated screen (1-based cells).
  std::string rowText(int row) const;  // all columns, as UTF-8
  std::string screenText() const;      // every row with trailing blanks cut, for messages
  char32_t codepoint(int row, int column) const;
  int foreground(int row, int column) const;  // PC colour 0..15
  int background(int row, int column) const;  // PC colour 0..15
  bool blink(int row, int column) const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  int bells() const { return bells_; }
  // The pty's line discipline echoes, edits lines and turns Ctrl-C into a signal, as it did
  // before the program took it over.
  bool cookedMode() const;
  // Everything the program wrote, byte for byte.
  const std::string& output() const { return output_; }

  // --- The end of the program. Exit code, or 128 + signal number; nullopt on timeout.
  std::optional<int> waitExit(double timeoutSeconds = 5);
  bool exited() const { return status_.has_value(); }
  // Processor time the program used in all, once it has exited.
  double cpuSeconds() const { return cpuSeconds_; }

 private:
  friend struct VTermHooks;
  void feed(const char* bytes, std::size_t size);
  void answerQueries();
  bool reap(bool block);
  pid_t programPid() const;

  std::optional<ScratchDirectory> scratch_;  // whatever the program leaves there goes with it
  PtyOptions options_;
  pid_t pid_ = -1;
  int master_ = -1;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  std::size_t scanned_ = 0;
  bool cursorVisible_ = true;
  int bells_ = 0;
  std::optional<int> status_;
  double cpuSeconds_ = 0;
};

}  // namespace celbox::testing
