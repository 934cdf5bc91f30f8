// DosShell (F3): the command interpreter on the shell page, the drawing page left untouched; and
// the environment operations on the program's own copy of the environment.
#include "files/dos_shell.h"

#include "base/failure.h"

namespace celbox {

namespace {

const std::string kShellPrompt = "PROMPT=EXIT=CelBox$_$p$g";

bool IsEntryName(const std::string& name) {
  return !name.empty() && name.find_first_of(" =") == std::string::npos;
}

// COMSPEC where it is set, else the user's login shell, else the system's.
std::string Interpreter(const std::vector<std::string>& env) {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    std::string value = ReadEnvironment(env, name);
    if (!value.empty()) return value;
  }
  return "/bin/sh";
}

}  // namespace

void DosShell(Program& p) {
  Console& c = p.console;
  c.SelectPages(kShellPage, kShellPage);
  c.WriteLine("NOTE: Do not enter CELBOX to return to program.");
  c.WriteLine("Enter EXIT to return to CelBox");
  // PATH is handed over whole; the prompt that names the way back comes with a long PATH.
  if (ReadEnvironment(p.environment, "PATH").size() > 24) {
    SetEnvironment(p.environment, kShellPrompt);
  }
  // The shell page is on view from here on: presented now, so that the console knows the drawing
  // page must be sent again afterwards.
  c.present();
  const std::vector<std::string> written = c.takeWritten(kShellPage);
  p.display.runShell(p.shell, Interpreter(p.environment), p.environment, c.composeFrame(), written);
  c.SelectPages(kDrawingPage, kDrawingPage);
  c.SetColor(15);
}

std::string ReadEnvironment(const std::vector<std::string>& env, const std::string& name) {
  if (!IsEntryName(name)) throw Failure(failures::kIllegalFunctionCall);
  const std::string prefix = name + "=";
  for (const std::string& entry : env) {
    if (entry.starts_with(prefix)) return entry.substr(prefix.size());
  }
  return "";
}

void SetEnvironment(std::vector<std::string>& env, const std::string& text) {
  // The name ends at the first "=" or blank; what follows that separator is the value.
  std::size_t separator = text.find_first_of(" =");
  if (separator == std::string::npos || separator == 0)
    throw Failure(failures::kIllegalFunctionCall);
  const std::string name = text.substr(0, separator);
  const std::string value = text.substr(separator + 1);
  const std::string prefix = name + "=";
  std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(prefix); });
  if (!value.empty() && value != ";") env.push_back(prefix + value);
}

}  // namespace celbox
