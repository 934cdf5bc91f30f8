// What the terminal named by TERM can do, from the terminal database and what is known of the
// terminals people use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace celbox {

// Read from the environment and the terminfo entry, which is loaded once.
struct TerminalTraits {
  // True when CELBOX_MOUSE=1 says so, or else when TERM names a terminal of a family known to
  // report SGR mouse events (kitty, foot, wezterm, ...: stock systems often lack their terminfo
  // entries) or a terminfo entry with the kmous capability. False for TERM unset and for the
  // terminals that never report it in the form the program asks for (linux, dumb, vt100).
  bool reportsMouse = false;
  // TERM names a terminfo entry with the bce flag: an erase paints the current background
  // colour. False for TERM unset, an unknown name, or an entry without it.
  bool erasesInBackground = false;
  // The program runs inside tmux or GNU screen (TMUX or STY set, or TERM screen* or tmux*),
  // which keep the terminal outside from the program's requests for its Alt keys.
  bool multiplexer = false;
  // TMUX is set: tmux's status line takes a row of the terminal.
  bool underTmux = false;
};
TerminalTraits ReadTerminalTraits();

// What the program takes from a compiled terminfo entry.
struct TerminfoEntry {
  bool hasKeyMouse = false;     // kmous
  bool backColorErase = false;  // bce
};
// The entry from the bytes of its file; nothing when they are not an entry.
std::optional<TerminfoEntry> ParseTerminfoEntry(std::string_view bytes);
// The entry of the terminal `term` from the first place that has one: TERMINFO, ~/.terminfo,
// TERMINFO_DIRS, then the system's directories. Nothing for a name that is not a plain file name.
std::optional<TerminfoEntry> FindTerminfoEntry(std::string_view term);

// The line for standard error when the terminal does not report the mouse: TERM and the
// override.
std::string NoMouseNotice();

}  // namespace celbox
