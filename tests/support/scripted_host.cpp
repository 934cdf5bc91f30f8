#include "support/scripted_host.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/failure.h"
#include "control/startup.h"
#include "linux/us_layout.h"
#include "support/file_bytes.h"

namespace celbox::testing {

namespace {

// A program that keeps polling without ever waiting while the script is used up would spin
// for ever; past this many polls the run is ended as if it had waited.
constexpr uint64_t kSpinLimit = 50'000'000;
// Each poll that does not wait still lets a microsecond pass, so busy loops see the clock move.
constexpr double kPollTick = 1e-6;

}  // namespace

ScriptedHost::ScriptedHost() {
  std::string pattern = (std::filesystem::temp_directory_path() / "celbox-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  directory_ = pattern;
  files_.emplace("/", directory_, directory_ + "/printer.out");
}

ScriptedHost::~ScriptedHost() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

ScriptedHost& ScriptedHost::after(double seconds) {
  scriptTime_ += seconds;
  return *this;
}

ScriptedHost& ScriptedHost::event(const InputEvent& e) {
  script_.push_back({scriptTime_, e});
  return *this;
}

KeyEvent ScriptedHost::keyFor(uint8_t character) {
  return KeyForCharacter(character);
}

ScriptedHost& ScriptedHost::text(std::string_view chars) {
  for (char c : chars) event(keyFor(static_cast<uint8_t>(c)));
  return *this;
}

ScriptedHost& ScriptedHost::fkey(int n, uint8_t modifiers) {
  KeyEvent k;
  k.scan =
      n <= 10 ? static_cast<uint8_t>(scan::kF1 + n - 1) : static_cast<uint8_t>(scan::kF11 + n - 11);
  k.modifiers = modifiers;
  return event(k);
}

ScriptedHost& ScriptedHost::alt(char letter) {
  KeyEvent k = keyFor(static_cast<uint8_t>(letter));
  k.character = 0;
  k.modifiers = shift::kAlt;
  return event(k);
}

ScriptedHost& ScriptedHost::esc(uint8_t modifiers) {
  KeyEvent k = keyFor(27);
  k.modifiers = modifiers;
  return event(k);
}

ScriptedHost& ScriptedHost::enter() {
  return event(keyFor(13));
}

ScriptedHost& ScriptedHost::extended(uint8_t scanCode, uint8_t modifiers) {
  KeyEvent k;
  k.scan = scanCode;
  k.extended = true;
  k.modifiers = modifiers;
  return event(k);
}

ScriptedHost& ScriptedHost::move(int column, int row, int heldButton) {
  return event(MouseEvent{MouseEvent::Kind::Motion, heldButton, column, row});
}

ScriptedHost& ScriptedHost::press(int column, int row, int button) {
  return event(MouseEvent{MouseEvent::Kind::Press, button, column, row});
}

ScriptedHost& ScriptedHost::release(int column, int row, int button) {
  return event(MouseEvent{MouseEvent::Kind::Release, button, column, row});
}

ScriptedHost& ScriptedHost::click(int column, int row, int button) {
  press(column, row, button);
  return release(column, row, button);
}

void ScriptedHost::pollInput(std::vector<InputEvent>& out, int waitMs) {
  auto deliver = [&] {
    std::size_t before = out.size();
    while (next_ < script_.size() && script_[next_].time <= now_ + 1e-12) {
      out.push_back(script_[next_++].event);
    }
    return out.size() > before;
  };
  if (deliver()) {
    idlePolls_ = 0;
    return;
  }
  if (waitMs == 0) {
    now_ += kPollTick;
    if (next_ >= script_.size() && ++idlePolls_ > kSpinLimit) throw ScriptEnded{};
    return;
  }
  if (next_ >= script_.size()) {
    if (waitMs < 0) throw ScriptEnded{};
    now_ += waitMs / 1000.0;
    return;
  }
  double until = std::max(now_, script_[next_].time);  // a wait without limit: the next event
  now_ = waitMs < 0 ? until : std::min(now_ + waitMs / 1000.0, until);
  deliver();
}

double ScriptedHost::timeOfDay() {
  return std::fmod(startTimeOfDay_ + now_, 86400.0);
}

int64_t ScriptedHost::monotonicMs() {
  return static_cast<int64_t>(now_ * 1000.0);
}

void ScriptedHost::present(const Frame& frame) {
  lastFrame_ = frame;
  ++presents_;
}

void ScriptedHost::runShell(CommandShell& shell, const std::string& interpreter,
                            const std::vector<std::string>& env, const Frame& shellPage,
                            const std::vector<std::string>& written) {
  shellPage_ = shellPage;
  shellWritten_ = written;
  shell.run(interpreter, env, kOwnTerminal);
}

void ScriptedHost::run(const std::string& interpreter, const std::vector<std::string>& env, int) {
  shellRuns_.push_back({interpreter, env, shellPage_, shellWritten_});
  if (shell_) shell_(interpreter, env);
}

void ScriptedHost::restore(bool keepLastFrame) {
  restored_ = true;
  keptLastFrame_ = keepLastFrame;
}

std::string ScriptedHost::readFile(const std::string& relativePath) const {
  return FileBytes(directory_ + "/" + relativePath);
}

void ScriptedHost::writeFile(const std::string& relativePath, std::string_view bytes) const {
  std::ofstream out(directory_ + "/" + relativePath, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool ScriptedHost::fileExists(const std::string& relativePath) const {
  return std::filesystem::exists(directory_ + "/" + relativePath);
}

RunResult RunScript(Program& program, const std::string& commandLine) {
  RunResult result;
  try {
    result.status = RunProgram(program, commandLine);
    result.exited = true;
  } catch (const ScriptEnded&) {
  }
  return result;
}

}  // namespace celbox::testing
