// The hot-key table: bindings 1..40, the rule by which a key press is taken from the keyboard,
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
  static constexpr int kBindings = 40;

  void BindKey(int binding, Handler handler);
  void DefineKey(int binding, uint8_t flags, uint8_t scanCode);  // bindings 15..29, 32..40
  void KeyOn(int binding);
  void KeyOff(int binding);
  // Each press of the binding's key runs its handler once, in the order of all presses, instead
  // of once however many presses came before it ran (undo and redo: each press is a step).
  void CountEachPress(int binding);

  // The taking rule, for every key-down event; `shiftState` is the ShiftStateByte as it was
  // before the key acts. Returns true when a binding took the press. `stamp` marks when the
  // press came (the keys typed before it); it is handed back when its handler starts.
  bool take(const KeyEvent& key, uint8_t shiftState, uint64_t stamp = 0);

  // Runs at most one due handler.
  void ServiceHotKeys();
  // A handler is due that ServiceHotKeys would run now.
  bool serviceDue() const;
  // The number of handlers running now, nested ones included.
  int runningHandlers() const { return running_; }
  // Called before a handler starts while no other one runs, with the stamp of its last press.
  void onStartFromTop(std::function<void(uint64_t stamp)> f) { startFromTop_ = std::move(f); }

  // While held (the error recovery runs) presses are still taken but no handler runs.
  void setHeld(bool held) { held_ = held; }
  // Switches every suspended binding on again (the recovery, after abandoning handlers).
  void resumeSuspended();

  State state(int binding) const { return bindings_[binding - 1].state; }
  bool due(int binding) const { return bindings_[binding - 1].queued > 0; }
  bool remembered(int binding) const { return bindings_[binding - 1].remembered; }
  // A tool asks whether its own key was pressed again while it runs, and forgets that press.
  bool takeRemembered(int binding);

 private:
  struct Binding {
    Handler handler;
    State state = State::Off;
    bool remembered = false;
    int queued = 0;  // its places in the due queue: at most one unless each press counts
    bool eachPress = false;
    bool defined = false;
    uint8_t flags = 0;
    uint8_t scan = 0;
    uint64_t stamp = 0;
  };

  // Counts a running handler for as long as it runs, also when a failure abandons it.
  class Running {
   public:
    explicit Running(int& count) : count_(count) { ++count_; }
    ~Running() { --count_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    int& count_;
  };

  Binding& at(int binding);  // Failure 5 outside 1..kBindings
  // Takes the press for an on or suspended binding: due once, or remembered while it runs.
  bool tryBinding(int binding, uint64_t stamp);
  void makeDue(int binding, uint64_t stamp);

  struct Due {
    int binding;
    uint64_t stamp;  // of the press itself, for a binding whose presses count each
  };
  std::array<Binding, kBindings> bindings_{};
  std::deque<Due> dueQueue_;
  bool held_ = false;
  int running_ = 0;
  std::function<void(uint64_t)> startFromTop_;
};

}  // namespace celbox
