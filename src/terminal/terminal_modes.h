// The terminal modes the program sets, as data: each with the bytes that set it and those that
// undo it. The take-over sets them in order, the giving back undoes them in the reverse order, so
// that the two can never disagree. The bytes are built into buffers of a fixed size without
// allocating: the signal handlers write them, and the shell's take-back builds them unwinding.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "terminal/sequences.h"

namespace celbox {

// What decides the bytes: what the terminal answered to the start-up questions.
struct TerminalModeState {
  // The terminal speaks the kitty keyboard protocol: its flags are pushed and popped.
  bool kittyKeyboard = false;
  // How the Alt keys' Esc mode goes back: from the save (the terminal did not report it), or
  // set or reset as it was reported.
  enum class AltModeBack { Saved, Set, Reset };
  AltModeBack altModeBack = AltModeBack::Saved;
  // Given back to the command shell for a while, rather than for good: its cursor shape.
  bool forShell = false;
};

namespace terminal_modes {

// How a mode is undone: always the same bytes, or bytes chosen by the state.
enum class Undo { Fixed, CursorShape, AltMode };

struct Mode {
  std::string_view set;   // empty: nothing to set, the frames change it (sync, colours, cursor)
  std::string_view undo;  // for Undo::Fixed
  Undo how = Undo::Fixed;
  bool kittyOnly = false;
};

using namespace sequences;

inline constexpr std::string_view kAltModeBack[] = {kAltModeRestore, kAltModeSet, kAltModeReset};
inline constexpr std::string_view kShellCursor = kUnderlineCursor;

// In the order set. The kitty flags are pushed on the alternate screen, whose own they are.
inline constexpr Mode kModes[] = {
    {kAlternateScreenOn, kAlternateScreenOff},
    {"", "", Undo::CursorShape},  // the cursor shape the frames set
    {kAutowrapOff, kAutowrapOn},  // the last cell never scrolls
    {kCursorHidden, kCursorShown},
    {kAltModeSaveAndSet, "", Undo::AltMode},  // Alt keys as ESC and the key
    {kBracketedPasteOn, kBracketedPasteOff},
    {kMouseButtonsOn, kMouseButtonsOff},   // presses and releases
    {kMouseMotionOn, kMouseMotionOff},     // every motion
    {kMouseSgrOn, kMousePixelsAndSgrOff},  // in the SGR form (pixels, if asked, off too)
    // Esc needs no timeout, the lock keys and lock states arrive.
    {kPushKittyFlags, kPopKittyFlags, Undo::Fixed, true},
    // A frame cut off: its colours and then its update ended (undone in the reverse order).
    {"", kResetColours},
    {"", kEndUpdate},
};

inline constexpr std::size_t MaxUndoSize(const Mode& mode) {
  switch (mode.how) {
    case Undo::CursorShape:
      return std::max(kDefaultCursor.size(), kShellCursor.size());
    case Undo::AltMode:
      return std::max({kAltModeBack[0].size(), kAltModeBack[1].size(), kAltModeBack[2].size()});
    case Undo::Fixed:
      break;
  }
  return mode.undo.size();
}

inline constexpr std::size_t MaxSize(bool undo) {
  std::size_t size = 0;
  for (const Mode& mode : kModes) size += undo ? MaxUndoSize(mode) : mode.set.size();
  return size;
}

}  // namespace terminal_modes

// Room enough for the bytes of any state.
inline constexpr std::size_t kTakeOverCapacity = terminal_modes::MaxSize(false);
// After a continue the flags that may still be pushed are popped first, so that the terminal's
// stack of them never grows.
inline constexpr std::size_t kRetakeCapacity =
    terminal_modes::kPopKittyFlags.size() + kTakeOverCapacity;
inline constexpr std::size_t kGiveBackCapacity = terminal_modes::MaxSize(true);

// Each writes the bytes into `to` and returns their size; never more than the capacity.
std::size_t BuildTakeOver(const TerminalModeState& state, std::array<char, kTakeOverCapacity>& to);
std::size_t BuildRetake(const TerminalModeState& state, std::array<char, kRetakeCapacity>& to);
std::size_t BuildGiveBack(const TerminalModeState& state, std::array<char, kGiveBackCapacity>& to);

// The bytes of one mode switched on while the program runs (the kitty flags, once the terminal
// has said it speaks the protocol).
std::string_view KittyKeyboardOn();

}  // namespace celbox
