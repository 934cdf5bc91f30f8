// The printer as a device, a file or a command; every wait on it is bounded, so a printer that
// does not answer never holds the program.
#include "linux/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "linux/child_process.h"
#include "linux/clock.h"
#include "linux/file_failures.h"
#include "linux/path_walk.h"
#include "linux/unique_fd.h"

namespace celbox {

using namespace failures;

namespace {

// A print command that is no longer waited for is reaped by a thread of its own, so that it
// never lingers as a zombie and nothing ever waits for it.
void ReapInBackground(pid_t pid) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);  // the thread inherits the mask: no signal goes there
  try {
    std::thread([pid] {
      int status;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: the command stays unreaped until the program ends.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Writes to the printer without ever blocking: a device, FIFO or command that takes nothing for
// `timeoutMs`, or has not taken the page by `pageDeadline` (however steadily it reads), is a
// device timeout. errno as the printer port reports it (ENOSPC is out of paper).
void WriteToPrinter(int fd, std::string_view bytes, int timeoutMs, int64_t pageDeadline) {
  // A reader that has gone and a file-size limit are errors to report, not signals that end the
  // program.
  SignalsIgnored quiet({SIGPIPE, SIGXFSZ});
  int64_t deadline = MonotonicNowMs() + timeoutMs;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      EndIfAsked();
      int64_t left = std::min(deadline, pageDeadline) - MonotonicNowMs();
      if (left <= 0) throw Failure(kDeviceTimeout);
      pollfd room{fd, POLLOUT, 0};
      ::poll(&room, 1, static_cast<int>(left));
      continue;
    }
    if (n < 0) throw Failure(errno == ENOSPC ? kOutOfPaper : kDeviceFault);
    if (n == 0) throw Failure(kDeviceIoError);
    bytes.remove_prefix(static_cast<std::size_t>(n));
    deadline = MonotonicNowMs() + timeoutMs;  // progress: the device is alive
  }
}

// The printer as a device node, a FIFO or a file (appended to, as a printer adds pages).
class PrinterFile : public FileStream {
 public:
  PrinterFile(UniqueFd fd, DeviceTimeouts timeouts)
      : fd_(std::move(fd)),
        timeoutMs_(timeouts.progressMs),
        pageDeadline_(MonotonicNowMs() + timeouts.pageMs) {}

  bool isDevice() const override { return true; }
  std::size_t read(char*, std::size_t) override { throw Failure(kBadFileMode); }
  void write(std::string_view bytes) override {
    if (!fd_) throw Failure(kBadFileMode);
    WriteToPrinter(fd_.get(), bytes, timeoutMs_, pageDeadline_);
  }
  void close() override {
    if (fd_ && fd_.close() != 0) throw Failure(kDeviceFault);
  }

 private:
  UniqueFd fd_;
  int timeoutMs_;
  int64_t pageDeadline_;
};

// The printer as a command that reads the stream on its standard input. It runs in a session of
// its own, away from the terminal, with its output discarded so it cannot disturb the screen.
// The print is over once the command has taken every byte and the end of its input; what it
// does after that is its own business.
class PrinterCommand : public FileStream {
 public:
  PrinterCommand(UniqueFd fd, pid_t pid, DeviceTimeouts timeouts)
      : fd_(std::move(fd)),
        pid_(pid),
        timeouts_(timeouts),
        pageDeadline_(MonotonicNowMs() + timeouts.pageMs) {}
  ~PrinterCommand() override { abandon(); }

  bool isDevice() const override { return true; }
  std::size_t read(char*, std::size_t) override { throw Failure(kBadFileMode); }

  void write(std::string_view bytes) override {
    if (!fd_) throw Failure(kBadFileMode);
    try {
      WriteToPrinter(fd_.get(), bytes, timeouts_.progressMs, pageDeadline_);
    } catch (const Failure&) {
      abandon();
      throw;
    }
  }

  void close() override {
    if (pid_ < 0) return;
    try {
      awaitDrained();
    } catch (const Failure&) {
      abandon();
      throw;
    }
    fd_.reset();
    // A command that fails at once says so; one still at work is left to finish on its own.
    int64_t deadline = MonotonicNowMs() + timeouts_.exitGraceMs;
    int status = 0;
    pid_t pid = pid_;
    pid_ = -1;
    for (;;) {
      pid_t got = waitpid(pid, &status, WNOHANG);
      if (got == pid) break;
      if (got < 0 && errno != EINTR) return;
      if (MonotonicNowMs() >= deadline) {
        ReapInBackground(pid);
        return;
      }
      ::poll(nullptr, 0, kRetryPauseMs);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw Failure(kDeviceFault);
  }

 private:
  // Waits until the command has read everything in the pipe. No progress for the deadline, or
  // the page's deadline passed, is a device timeout; a command that has gone without taking
  // the whole page, a device fault.
  void awaitDrained() {
    int64_t deadline = MonotonicNowMs() + timeouts_.progressMs;
    int queued = -1;
    for (;;) {
      int now = 0;
      if (ioctl(fd_.get(), FIONREAD, &now) != 0 || now == 0) return;
      pollfd gone{fd_.get(), 0, 0};  // POLLERR alone: the reading end is closed
      if (::poll(&gone, 1, 0) > 0 && (gone.revents & POLLERR)) throw Failure(kDeviceFault);
      if (now != queued) deadline = MonotonicNowMs() + timeouts_.progressMs;
      queued = now;
      if (MonotonicNowMs() >= std::min(deadline, pageDeadline_)) throw Failure(kDeviceTimeout);
      EndIfAsked();
      ::poll(nullptr, 0, kRetryPauseMs);
    }
  }
  // A print that is not completed is cancelled: the command's whole process group ends, and it is
  // reaped without being waited for.
  void abandon() {
    fd_.reset();
    if (pid_ < 0) return;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    ReapInBackground(pid_);
    pid_ = -1;
  }

  UniqueFd fd_;
  pid_t pid_;
  DeviceTimeouts timeouts_;
  int64_t pageDeadline_;
};

std::unique_ptr<FileStream> StartPrinterCommand(const std::string& command,
                                                DeviceTimeouts timeouts) {
  UniqueFd input, page;
  if (!MakePipe(input, page, O_CLOEXEC)) throw Failure(kDeviceTimeout);
  UniqueFd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
  int error = 0;
  pid_t pid = StartChild({"/bin/sh", "-c", command}, nullptr,
                         {input.get(), null.get(), null.get(), true, false}, error);
  if (pid < 0) {
    // No process to be had is a device that does not answer; a shell that cannot run, a fault.
    throw Failure(error == ENOMEM || error == EAGAIN ? kDeviceTimeout : kDeviceFault);
  }
  fcntl(page.get(), F_SETFL, O_NONBLOCK);
  return std::make_unique<PrinterCommand>(std::move(page), pid, timeouts);
}

}  // namespace

std::unique_ptr<FileStream> OpenPrinter(const std::string& setting, DeviceTimeouts timeouts) {
  if (setting.starts_with('|')) {
    return StartPrinterCommand(setting.substr(1), timeouts);
  }
  int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  std::string device = setting;
  if (device.empty()) {
    struct stat st;
    device = stat("/dev/usb/lp0", &st) == 0 ? "/dev/usb/lp0" : "/dev/lp0";
  } else {
    flags |= O_CREAT;  // a file named by the user collects the printouts
  }
  // Never blocking: a FIFO without a reader is tried again until a reader comes or the deadline
  // passes, and every write waits only as long as the device makes progress.
  int64_t deadline = MonotonicNowMs() + timeouts.progressMs;
  std::optional<WalkedPath> port;
  try {
    port.emplace(WalkPath(device.starts_with('/') ? "/" : ".", LinuxSteps(device)));
  } catch (const Failure& failure) {
    // A link the protected-links rule refuses is refused as on a disk, and a directory missing on
    // the way to a file the user named is that; the port that is not there is a printer that
    // does not answer.
    if (failure.number() == kAccessError) throw;
    if (failure.number() == kPathNotFound && !setting.empty()) throw;
    throw Failure(kDeviceTimeout);
  }
  UniqueFd fd;
  for (;;) {
    fd.reset(openat(port->dir(), port->name().c_str(), flags | O_NOFOLLOW, 0666));
    if (fd) break;
    if (errno == EINTR) continue;
    if (errno == EISDIR) throw Failure(kAccessError);  // a directory is no printer to wait for
    if (errno != ENXIO || MonotonicNowMs() >= deadline) {
      throw Failure(errno == ENOSPC ? kOutOfPaper : kDeviceTimeout);
    }
    EndIfAsked();
    ::poll(nullptr, 0, kRetryPauseMs * 5);
  }
  return std::make_unique<PrinterFile>(std::move(fd), timeouts);
}

}  // namespace celbox
