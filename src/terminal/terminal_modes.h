// The terminal modes the program sets, as data: each with the bytes that set it and those that
// undo it. The take-over sets them in order, the giving back undoes them in the reverse order, so
// that the two can never disagree. The bytes are built into buffers of a fixed size without
// allocating: the signal handlers write them, and the shell's take-back builds them unwinding.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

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

inline constexpr std::string_view kAltModeBack[] = {"\x1b[?1036r", "\x1b[?1036h", "\x1b[?1036l"};
inline constexpr std::string_view kDefaultCursor = "\x1b[0 q";
inline constexpr std::string_view kShellCursor = "\x1b[4 q";  // steady underline, for the shell
inline constexpr std::string_view kPopKittyFlags = "\x1b[<u";

// In the order set. The kitty flags are pushed on the alternate screen, whose own they are.
inline constexpr Mode kModes[] = {
    {"\x1b[?1049h", "\x1b[?1049l"},        // the alternate screen, the cursor saved
    {"", "", Undo::CursorShape},            // the cursor shape the frames set
    {"\x1b[?7l", "\x1b[?7h"},              // no autowrap: the last cell never scrolls
    {"\x1b[?25l", "\x1b[?25h"},            // the terminal's cursor hidden
    // Alt keys as ESC and the key (xterm's metaSendsEscape), the user's own setting saved first.
    {"\x1b[?1036s\x1b[?1036h", "", Undo::AltMode},
    {"\x1b[?2004h", "\x1b[?2004l"},        // bracketed paste
    {"\x1b[?1000h", "\x1b[?1000l"},        // mouse presses and releases
    {"\x1b[?1003h", "\x1b[?1003l"},        // every motion
    {"\x1b[?1006h", "\x1b[?1006l"},        // in the SGR form
    // Disambiguate (1), every key as an escape code (8), with its text (16): Esc needs no
    // timeout, the lock keys and lock states arrive.
    {"\x1b[>25u", kPopKittyFlags, Undo::Fixed, true},
    {"", "\x1b[?2026l\x1b[0m"},            // a frame cut off: its update and colours ended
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
std::size_t BuildTakeOver(const TerminalModeState& state,
                          std::array<char, kTakeOverCapacity>& to);
std::size_t BuildRetake(const TerminalModeState& state, std::array<char, kRetakeCapacity>& to);
std::size_t BuildGiveBack(const TerminalModeState& state,
                          std::array<char, kGiveBackCapacity>& to);

// The bytes of one mode switched on while the program runs (the kitty flags, once the terminal
// has said it speaks the protocol).
std::string_view KittyKeyboardOn();

}  // namespace celbox
