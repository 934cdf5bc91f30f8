#include "program/hot_keys.h"

#include "base/failure.h"

namespace celbox {

namespace {

// Bindings 15..29 and, past the fixed F11 and F12, 32 to the table's end are defined by a key.
constexpr int kFirstDefined = 15, kLastDefined = 29;
constexpr int kFirstLaterDefined = 32;

bool Definable(int binding) {
  return (binding >= kFirstDefined && binding <= kLastDefined) ||
         (binding >= kFirstLaterDefined && binding <= HotKeyTable::kBindings);
}
constexpr uint8_t kExtendedFlag = 0x80;
// A flood of presses of a key that counts each is kept to this many runs.
constexpr int kMostCountedPresses = 256;
// Scroll Lock and Insert never take part in a match.
constexpr uint8_t kMatchedStateBits = static_cast<uint8_t>(~(shift::kScrollLock | shift::kInsert));

// The binding of a fixed key (F1..F10, the four number-pad cursor keys, F11, F12), 0 for none.
int FixedBinding(const KeyEvent& key) {
  if (key.scan == scan::kF11) return 30;
  if (key.scan == scan::kF12) return 31;
  if (key.extended) return 0;
  if (key.scan >= scan::kF1 && key.scan <= scan::kF10) return key.scan - scan::kF1 + 1;
  switch (key.scan) {
    case scan::kUp:
      return 11;
    case scan::kLeft:
      return 12;
    case scan::kRight:
      return 13;
    case scan::kDown:
      return 14;
    default:
      return 0;
  }
}

uint8_t WithBothShifts(uint8_t flags) {
  return (flags & shift::kEitherShift) != 0 ? static_cast<uint8_t>(flags | shift::kEitherShift)
                                            : flags;
}

}  // namespace

HotKeyTable::Binding& HotKeyTable::at(int binding) {
  if (binding < 1 || binding > kBindings) throw Failure(failures::kIllegalFunctionCall);
  return bindings_[binding - 1];
}

void HotKeyTable::BindKey(int binding, Handler handler) {
  at(binding).handler = std::move(handler);
}

void HotKeyTable::DefineKey(int binding, uint8_t flags, uint8_t scanCode) {
  if (!Definable(binding)) throw Failure(failures::kIllegalFunctionCall);
  Binding& b = at(binding);
  b.defined = true;
  b.flags = WithBothShifts(flags);
  b.scan = scanCode;
}

void HotKeyTable::KeyOn(int binding) {
  Binding& b = at(binding);
  b.state = State::On;
  if (b.remembered) {
    b.remembered = false;
    makeDue(binding, b.stamp);
  }
}

void HotKeyTable::CountEachPress(int binding) {
  at(binding).eachPress = true;
}

void HotKeyTable::KeyOff(int binding) {
  Binding& b = at(binding);
  b.state = State::Off;
  b.remembered = false;
  if (b.queued > 0) {
    b.queued = 0;
    std::erase_if(dueQueue_, [binding](const Due& due) { return due.binding == binding; });
  }
}

bool HotKeyTable::take(const KeyEvent& key, uint8_t shiftState, uint64_t stamp) {
  uint8_t flags = WithBothShifts(shiftState & kMatchedStateBits);
  if (key.extended) flags |= kExtendedFlag;

  if (int fixed = FixedBinding(key); fixed != 0 && tryBinding(fixed, stamp)) return true;
  for (int n = kFirstDefined; n <= kBindings; ++n) {
    if (!Definable(n)) continue;
    const Binding& b = bindings_[n - 1];
    // An off binding with the same definition must not hide a later one that is on.
    if (b.defined && b.flags == flags && b.scan == key.scan && tryBinding(n, stamp)) return true;
  }
  return false;
}

bool HotKeyTable::takeRemembered(int binding) {
  Binding& b = at(binding);
  const bool was = b.remembered;
  b.remembered = false;
  return was;
}

bool HotKeyTable::tryBinding(int binding, uint64_t stamp) {
  Binding& b = bindings_[binding - 1];
  if (b.state != State::Off) b.stamp = stamp;
  switch (b.state) {
    case State::Off:
      return false;
    case State::On:
      makeDue(binding, stamp);
      return true;
    case State::Suspended:
      // A press that counts waits in the queue for the handler to return.
      if (b.eachPress) {
        makeDue(binding, stamp);
      } else {
        b.remembered = true;
      }
      return true;
  }
  return false;
}

void HotKeyTable::makeDue(int binding, uint64_t stamp) {
  Binding& b = bindings_[binding - 1];
  if (b.queued > 0 && (!b.eachPress || b.queued >= kMostCountedPresses)) return;
  ++b.queued;
  dueQueue_.push_back({binding, stamp});
}

// The first due binding may be one whose handler runs now (a later press of a key that counts
// each): then everything behind it waits too, so that the presses keep their order.
bool HotKeyTable::serviceDue() const {
  return !held_ && !dueQueue_.empty() &&
         bindings_[dueQueue_.front().binding - 1].state != State::Suspended;
}

void HotKeyTable::ServiceHotKeys() {
  if (!serviceDue()) return;
  const Due due = dueQueue_.front();
  dueQueue_.pop_front();
  const int binding = due.binding;
  Binding& b = bindings_[binding - 1];
  --b.queued;
  b.remembered = false;
  b.state = State::Suspended;

  if (running_ == 0 && startFromTop_) startFromTop_(b.eachPress ? due.stamp : b.stamp);
  // A copy: the handler may bind its key anew while it runs.
  Handler handler = b.handler;
  {
    Running running(running_);
    if (handler) handler();
  }

  // Reached only when the handler returned; one abandoned by a failure stays suspended.
  if (b.state == State::Suspended) KeyOn(binding);
}

void HotKeyTable::resumeSuspended() {
  for (int n = 1; n <= kBindings; ++n) {
    if (bindings_[n - 1].state == State::Suspended) KeyOn(n);
  }
}

}  // namespace celbox
