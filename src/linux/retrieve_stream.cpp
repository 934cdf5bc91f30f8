// The file Retrieve reads, and the bounded wait of each read.
#include "linux/retrieve_stream.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "linux/clock.h"
#include "linux/file_failures.h"

namespace celbox {

using namespace failures;

namespace {

// A file opened for reading. Only regular files get here; the file stays non-blocking, so that
// one of the few regular files that wait for data (/proc/kmsg) cannot hold the program forever.
// A request to end the program is looked at before every read, so that a long retrieve gives
// way to it at once.
class InputFile : public FileStream {
 public:
  InputFile(UniqueFd fd, int timeoutMs) : fd_(std::move(fd)), timeoutMs_(timeoutMs) {
    struct stat st;
    if (fstat(fd_.get(), &st) == 0 && st.st_size > 0) size_ = static_cast<uint64_t>(st.st_size);
  }
  bool isDevice() const override { return false; }
  void write(std::string_view) override { throw Failure(kBadFileMode); }
  std::size_t read(char* buffer, std::size_t size) override {
    if (!fd_) throw Failure(kBadFileMode);
    EndIfAsked();
    return ReadWaiting(fd_.get(), buffer, size, timeoutMs_);
  }
  uint64_t size() const override { return size_; }
  std::size_t readAt(uint64_t offset, char* buffer, std::size_t size) override {
    if (!fd_) throw Failure(kBadFileMode);
    EndIfAsked();
    return ReadWaitingAt(fd_.get(), offset, buffer, size, timeoutMs_);
  }
  void close() override { fd_.reset(); }

 private:
  UniqueFd fd_;
  int timeoutMs_;
  uint64_t size_ = 0;
};

}  // namespace

std::unique_ptr<FileStream> RetrieveStream(UniqueFd fd, int timeoutMs) {
  return std::make_unique<InputFile>(std::move(fd), timeoutMs);
}

namespace {

// From the file's own position when `offset` is negative.
std::size_t ReadWaitingFrom(int fd, int64_t offset, char* buffer, std::size_t size, int timeoutMs) {
  int64_t deadline = MonotonicNowMs() + timeoutMs;
  for (;;) {
    ssize_t n = offset < 0 ? ::read(fd, buffer, size)
                           : ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    if (errno != EAGAIN) throw Failure(TransferFailure(errno));
    if (MonotonicNowMs() >= deadline) throw Failure(kDeviceIoError);
    EndIfAsked();
    // A regular file counts as always ready for poll(): pause a little between the tries.
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, kRetryPauseMs) > 0) ::poll(nullptr, 0, kRetryPauseMs);
  }
}

}  // namespace

std::size_t ReadWaiting(int fd, char* buffer, std::size_t size, int timeoutMs) {
  return ReadWaitingFrom(fd, -1, buffer, size, timeoutMs);
}

std::size_t ReadWaitingAt(int fd, int64_t offset, char* buffer, std::size_t size, int timeoutMs) {
  return ReadWaitingFrom(fd, offset, buffer, size, timeoutMs);
}

}  // namespace celbox
