#include "terminal/terminal_modes.h"

#include <algorithm>

namespace celbox {

namespace {

using terminal_modes::kModes;
using terminal_modes::Mode;
using terminal_modes::Undo;

// Appends within a fixed buffer; the capacities are computed from the table, so nothing is
// ever cut, but a mistake there could not write past the end.
template <std::size_t N>
class Bytes {
 public:
  explicit Bytes(std::array<char, N>& to) : to_(to) {}
  void append(std::string_view bytes) {
    std::size_t n = std::min(bytes.size(), N - size_);
    std::copy_n(bytes.begin(), n, to_.begin() + static_cast<std::ptrdiff_t>(size_));
    size_ += n;
  }
  std::size_t size() const { return size_; }

 private:
  std::array<char, N>& to_;
  std::size_t size_ = 0;
};

bool InForce(const Mode& mode, const TerminalModeState& state) {
  return !mode.kittyOnly || state.kittyKeyboard;
}

std::string_view UndoOf(const Mode& mode, const TerminalModeState& state) {
  switch (mode.how) {
    case Undo::CursorShape:
      return state.forShell ? terminal_modes::kShellCursor : terminal_modes::kDefaultCursor;
    case Undo::AltMode:
      return terminal_modes::kAltModeBack[static_cast<int>(state.altModeBack)];
    case Undo::Fixed:
      break;
  }
  return mode.undo;
}

template <std::size_t N>
void AppendTakeOver(const TerminalModeState& state, Bytes<N>& out) {
  for (const Mode& mode : kModes) {
    if (InForce(mode, state)) out.append(mode.set);
  }
}

}  // namespace

std::size_t BuildTakeOver(const TerminalModeState& state,
                          std::array<char, kTakeOverCapacity>& to) {
  Bytes out(to);
  AppendTakeOver(state, out);
  return out.size();
}

std::size_t BuildRetake(const TerminalModeState& state, std::array<char, kRetakeCapacity>& to) {
  Bytes out(to);
  if (state.kittyKeyboard) out.append(terminal_modes::kPopKittyFlags);
  AppendTakeOver(state, out);
  return out.size();
}

std::size_t BuildGiveBack(const TerminalModeState& state,
                          std::array<char, kGiveBackCapacity>& to) {
  Bytes out(to);
  for (auto mode = std::rbegin(kModes); mode != std::rend(kModes); ++mode) {
    if (InForce(*mode, state)) out.append(UndoOf(*mode, state));
  }
  return out.size();
}

std::string_view KittyKeyboardOn() {
  for (const Mode& mode : kModes) {
    if (mode.kittyOnly) return mode.set;
  }
  return {};
}

}  // namespace celbox
