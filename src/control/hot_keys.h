// The hot-key table: bindings 1..31, the rule by which a key press is taken from the keyboard,
// and ServiceHotKeys, which runs due handlers one at a time between two steps of whatever runs.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>

#include "ports/display.h"

namespace celbox {

class HotKeyTable {
 public:
  using Handler = std::function<void()>;
  enum class State { Off, On, Suspended };
  static constexpr int kBindings = 31;

  void BindKey(int binding, Handler handler);
  void DefineKey(int binding, uint8_t flags, uint8_t scanCode);  // bindings 15..25
  void KeyOn(int binding);
  void KeyOff(int binding);

  // The taking rule, for every key-down event; `shiftState` is the ShiftStateByte as it was
  // before the key acts. Returns true when a binding took the press.
  bool take(const KeyEvent& key, uint8_t shiftState);

  // Runs at most one due handler.
  void ServiceHotKeys();
  // A handler is due that ServiceHotKeys would run now.
  bool serviceDue() const { return !held_ && !dueQueue_.empty(); }

  // While held (the error recovery runs) presses are still taken but no handler runs.
  void setHeld(bool held) { held_ = held; }
  // Switches every suspended binding on again (the recovery, after abandoning handlers).
  void resumeSuspended();

  State state(int binding) const { return bindings_[binding - 1].state; }
  bool due(int binding) const { return bindings_[binding - 1].due; }
  bool remembered(int binding) const { return bindings_[binding - 1].remembered; }

 private:
  struct Binding {
    Handler handler;
    State state = State::Off;
    bool remembered = false;
    bool due = false;
    bool defined = false;
    uint8_t flags = 0;
    uint8_t scan = 0;
  };

  Binding& at(int binding);  // Failure 5 outside 1..31
  // Takes the press for an on or suspended binding: due once, or remembered while it runs.
  bool tryBinding(int binding);
  void makeDue(int binding);

  std::array<Binding, kBindings> bindings_{};
  std::deque<int> dueQueue_;
  bool held_ = false;
};

}  // namespace celbox
