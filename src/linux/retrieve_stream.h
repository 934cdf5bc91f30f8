// Reading a file for Retrieve: a regular file, opened without blocking, whose reads wait a bounded
// time for data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "linux/unique_fd.h"
#include "ports/files.h"

namespace celbox {

// The stream of an open regular file `fd`, which it owns. A read that finds nothing yet waits
// `timeoutMs` at most.
std::unique_ptr<FileStream> RetrieveStream(UniqueFd fd, int timeoutMs);

// Reads what a descriptor has, up to `size` bytes; 0 at its end. A descriptor that has nothing yet
// (EAGAIN) is waited for, until `timeoutMs` pass without data: failure 57.
std::size_t ReadWaiting(int fd, char* buffer, std::size_t size, int timeoutMs);
// The same from `offset` on, the file's own position left alone.
std::size_t ReadWaitingAt(int fd, int64_t offset, char* buffer, std::size_t size, int timeoutMs);

}  // namespace celbox
