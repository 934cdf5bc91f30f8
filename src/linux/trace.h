// A record of what the terminal sent and how the program read it, for a user's report of a key
// or a click that does nothing: the file that CELBOX_TRACE names gets the raw input bytes, the
// decoded events, the terminal's replies to the start-up queries and the modes set and restored,
// one line each, stamped with the milliseconds since the trace began. With the variable unset
// nothing is opened or written, and each hook costs one test of a flag.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "linux/unique_fd.h"
#include "ports/display.h"

namespace celbox::trace {

namespace detail {
extern int g_descriptor;
}  // namespace detail

// Opens the file that CELBOX_TRACE names, once for the process. True when tracing is off or
// the file is open; false, with the reason in `error`, when it cannot be written or may not be
// used, and then nothing was changed.
bool Start(std::string& error);
inline bool On() {
  return detail::g_descriptor >= 0;
}

// The trace file at `path`, walked as a save walks its name (a link another user placed in a
// shared sticky directory is not followed): created for the user alone, or, where a file is
// there, that file emptied when it is a regular file of the user's own, with no other name and
// no one else to read or write it. Refused otherwise, with the reason in `error`, untouched.
UniqueFd OpenTraceFile(const std::string& path, std::string& error);
// Traces to `fd` from now on. A line the descriptor cannot take at once is dropped, never
// waited for, and the number dropped is written ahead of the next line it takes.
void Begin(UniqueFd fd);
// Writes the number of lines dropped, when there are any and the descriptor takes it now.
void Flush();

// Bytes that came or went, with control bytes spelled out: `what` says which ("input",
// "reply", "modes set", ...).
void Bytes(std::string_view what, std::string_view bytes);
// The events of `events` from `first` on, one line each; `from` names who decoded them.
void Events(std::string_view from, const std::vector<InputEvent>& events, std::size_t first = 0);
// A line of its own.
void Note(std::string_view text);

// The forms written, for the tests.
std::string Escaped(std::string_view bytes);
std::string Described(const InputEvent& event);

}  // namespace celbox::trace
