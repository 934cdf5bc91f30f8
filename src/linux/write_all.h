// Writing a whole buffer to a descriptor that may refuse bytes for a while (a non-blocking
// terminal or pseudo-terminal whose reader is slow).
#pragma once

#include <cstddef>

namespace celbox {

// Writes all `size` bytes, waiting for room whenever the descriptor has none. False when the
// descriptor is gone, when it took nothing for `giveUpAfterMs` (-1: it is waited for as long
// as it takes), or when `stop` (if given) says so before a write; a signal that interrupts a
// blocked write lets it look. Async-signal-safe: only write() and poll().
bool WriteAll(int fd, const char* bytes, std::size_t size, int giveUpAfterMs = -1,
              bool (*stop)() = nullptr);

}  // namespace celbox
