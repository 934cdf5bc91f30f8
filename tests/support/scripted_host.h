// The tests' host: a display with a script of timed input events on a virtual clock, the real file
// layer on a temporary directory with a printer that writes to a file there, and a recording
// command shell. A wait for input runs the clock on to the next scripted event (or to the end of
// a wait with a limit, when that comes first); when the script is used up and the program waits
// for input, the run ends with ScriptEnded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program/program.h"
#include "linux/dos_files.h"
#include "ports/command_shell.h"
#include "ports/display.h"

namespace celbox::testing {

struct ScriptEnded {};

class ScriptedHost : public Display, public CommandShell {
 public:
  ScriptedHost();
  ~ScriptedHost() override;

  // --- Building the script. Each step is scheduled at the script time, which starts at 0 and
  // moves on only by after(). Events at the same time arrive together in one poll.
  ScriptedHost& after(double seconds);
  ScriptedHost& event(const InputEvent& e);
  ScriptedHost& key(const KeyEvent& k) { return event(k); }
  ScriptedHost& text(std::string_view chars);        // ordinary keys, one per character (US layout)
  ScriptedHost& fkey(int n, uint8_t modifiers = 0);  // F1..F12
  ScriptedHost& alt(char letter);                    // Alt + a lower-case letter
  ScriptedHost& esc(uint8_t modifiers = 0);
  ScriptedHost& enter();
  ScriptedHost& extended(uint8_t scanCode, uint8_t modifiers = 0);  // a grey cursor/editing key
  ScriptedHost& move(int column, int row, int heldButton = -1);
  ScriptedHost& press(int column, int row, int button = 0);
  ScriptedHost& release(int column, int row, int button = 0);
  ScriptedHost& click(int column, int row, int button = 0);  // press and release together

  // The key event for a typed character by US-layout position (letters, digits, punctuation,
  // Enter 13, Tab 9, Backspace 8, Esc 27, Ctrl letters 1..26).
  static KeyEvent keyFor(uint8_t character);

  // --- Settings.
  void setMouseButtons(int buttons) { mouseButtons_ = buttons; }
  void setTimeOfDay(double seconds) { startTimeOfDay_ = seconds; }
  void setToday(CalendarDate date) { today_ = date; }
  void setEnvironment(std::vector<std::string> env) { environment_ = std::move(env); }
  // Called instead of a real interpreter; may throw Failure.
  void onShell(std::function<void(const std::string&, const std::vector<std::string>&)> f) {
    shell_ = std::move(f);
  }

  // --- What happened.
  double now() const { return now_; }                // virtual seconds since the start of the run
  double scriptTime() const { return scriptTime_; }  // when the last scheduled step comes
  const Frame& lastFrame() const { return lastFrame_; }
  int presents() const { return presents_; }
  int bells() const { return bells_; }
  bool restored() const { return restored_; }
  bool keptLastFrame() const { return keptLastFrame_; }
  struct ShellRun {
    std::string interpreter;
    std::vector<std::string> env;
    Frame page;
    std::vector<std::string> written;  // the shell page's new text, split at its line ends
  };
  const std::vector<ShellRun>& shellRuns() const { return shellRuns_; }
  // The temporary directory that relative file names start from, and the printer's file in it.
  const std::string& directory() const { return directory_; }
  std::string printerPath() const { return directory_ + "/printer.out"; }
  std::string readFile(const std::string& relativePath) const;
  void writeFile(const std::string& relativePath, std::string_view bytes) const;
  bool fileExists(const std::string& relativePath) const;
  // The file layer the program is given (tests inject faults through it).
  DosFileSystem& files() { return *files_; }
  // Points the printer elsewhere: a file or device path, or "|command" (as CELBOX_LPT1 does).
  void setPrinter(const std::string& setting) { files_.emplace("/", directory_, setting); }

  // The ports of a program run on this host: itself as display and shell, its file layer, and
  // the environment set so far.
  Ports ports() { return {*this, *files_, *this, environment_}; }

  // --- Display.
  void pollInput(std::vector<InputEvent>& out, int waitMs) override;
  double timeOfDay() override;
  int64_t monotonicMs() override;
  CalendarDate today() override { return today_; }
  void present(const Frame& frame) override;
  void bell() override { ++bells_; }
  int mouseButtons() override { return mouseButtons_; }
  void runShell(CommandShell& shell, const std::string& interpreter,
                const std::vector<std::string>& env, const Frame& shellPage,
                const std::vector<std::string>& written) override;
  void restore(bool keepLastFrame) override;

  // --- CommandShell.
  void run(const std::string& interpreter, const std::vector<std::string>& env,
           int terminal) override;

 private:
  struct Step {
    double time;
    InputEvent event;
  };

  std::vector<Step> script_;
  std::size_t next_ = 0;
  double scriptTime_ = 0;
  double now_ = 0;
  double startTimeOfDay_ = 12 * 3600.0;
  CalendarDate today_{2026, 3, 14};
  int mouseButtons_ = 2;
  std::vector<std::string> environment_;
  std::function<void(const std::string&, const std::vector<std::string>&)> shell_;
  std::vector<ShellRun> shellRuns_;
  Frame shellPage_{};
  std::vector<std::string> shellWritten_;
  Frame lastFrame_{};
  int presents_ = 0;
  int bells_ = 0;
  bool restored_ = false;
  bool keptLastFrame_ = false;
  uint64_t idlePolls_ = 0;
  std::string directory_;
  std::optional<DosFileSystem> files_;
};

// Runs a whole program on the host until it ends or the script is used up.
struct RunResult {
  bool exited = false;  // the program ended (ExitProgram); otherwise the script ran out
  int status = -1;
};
RunResult RunScript(Program& program, const std::string& commandLine = "");

}  // namespace celbox::testing
