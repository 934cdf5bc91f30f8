// DOS names on Linux. A name is checked by the DOS rules first, then walked component by
// component with the PC's case-insensitivity; saving goes through a temporary file that replaces
// the target only when complete; the printer is a device, a file or a command.
#include "linux/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "base/cp437.h"
#include "base/failure.h"
#include "base/text.h"
#include "linux/child_process.h"
#include "linux/clock.h"
#include "linux/end_request.h"

namespace celbox {

namespace {

// Failure numbers of the file and device operations.
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;  // a stream used against its direction: a fault of the program
constexpr int kDeviceIoError = 57;
constexpr int kFileExists = 58;
constexpr int kDiskFull = 61;
constexpr int kBadFileName = 64;
constexpr int kTooManyFiles = 67;
constexpr int kDeviceUnavailable = 68;
constexpr int kPermissionDenied = 70;
constexpr int kDiskNotReady = 71;
constexpr int kDiskMediaError = 72;
constexpr int kAccessError = 75;
constexpr int kPathNotFound = 76;

constexpr std::size_t kNameMax = 255;
constexpr int kRetryPauseMs = 10;

// A wait for a device or a file gives way at once when the program is asked to end.
void EndIfAsked() {
  if (int sig = PendingEndSignal(); sig != 0) throw EndFromOutside{sig};
}

constexpr int kSymlinkHops = 40;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Letters typed on the PC are code page 437; the Linux name is UTF-8.
std::string HostSpelling(std::string_view dosComponent) {
  std::string out;
  for (char c : dosComponent) {
    uint8_t code = static_cast<uint8_t>(c);
    if (code < 128) {
      out += c;
    } else {
      out += Cp437Utf8(code);
    }
  }
  return out;
}

// On the PC, blanks before the extension and a trailing dot or blank pad the short name and are
// not part of it: "PIC .CBX" is PIC.CBX, "PIC." is PIC.
std::string WithoutPadding(std::string component) {
  if (component == "." || component == "..") return component;
  while (!component.empty() && (component.back() == ' ' || component.back() == '.')) {
    component.pop_back();
  }
  std::size_t dot = component.find('.');
  if (dot != std::string::npos) {
    std::size_t end = dot;
    while (end > 0 && component[end - 1] == ' ') --end;
    component.erase(end, dot - end);
  }
  return component;
}

struct DosPath {
  bool absolute = false;
  std::vector<std::string> components;  // host spelling, padding removed
  bool printer = false;
};

// The character rules of a DOS name, the drive, and the components. Throws 64 or 68.
DosPath ParseDosName(const std::string& dosName) {
  std::size_t first = dosName.find_first_not_of(' ');
  if (first == std::string::npos) throw Failure(kBadFileName);
  std::string_view rest(dosName);
  rest = rest.substr(first, dosName.find_last_not_of(' ') - first + 1);

  if (rest.size() >= 2 && rest[1] == ':') {
    char drive = AsciiUpper(rest[0]);
    if (drive < 'A' || drive > 'Z') throw Failure(kBadFileName);
    if (drive != 'C') throw Failure(kDeviceUnavailable);
    rest.remove_prefix(2);
  }
  constexpr std::string_view kForbidden = "*?\"+,:;<=>[]|";
  for (char c : rest) {
    if (static_cast<uint8_t>(c) < 32 || kForbidden.find(c) != std::string_view::npos) {
      throw Failure(kBadFileName);
    }
  }

  DosPath path;
  path.absolute = !rest.empty() && IsSeparator(rest[0]);
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string component(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (component != "." && component != ".." &&
        std::count(component.begin(), component.end(), '.') > 1) {
      throw Failure(kBadFileName);
    }
    component = HostSpelling(WithoutPadding(component));
    if (component.empty()) continue;
    if (component.size() > kNameMax) throw Failure(kBadFileName);
    path.components.push_back(component);
  }
  // DOS reserves the device name in every directory and with any extension.
  if (!path.components.empty()) {
    const std::string& last = path.components.back();
    path.printer = SameIgnoringCase(std::string_view(last).substr(0, last.find('.')), "LPT1");
  }
  return path;
}

// The entry of `dir` that a DOS component names: the exact name when it exists, else the first
// case variant in byte order, else the component itself (a name still to be created).
std::string MatchEntry(const std::string& dir, const std::string& component) {
  struct stat st;
  if (lstat(Join(dir, component).c_str(), &st) == 0 || errno != ENOENT) return component;
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return component;
  std::string best;
  while (dirent* entry = readdir(listing)) {
    std::string_view name = entry->d_name;
    if (SameIgnoringCase(name, component) && (best.empty() || name < best)) best = name;
  }
  closedir(listing);
  return best.empty() ? component : best;
}

// The host path of a parsed name; every directory on the way must exist (else 76).
std::string HostPath(const DosPath& path, const std::string& rootDir,
                     const std::string& currentDir) {
  std::string host = path.absolute ? rootDir : currentDir;
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    host = Join(host, MatchEntry(host, path.components[i]));
    if (i + 1 == path.components.size()) break;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
      throw Failure(errno == ENOENT ? kPathNotFound : OpenFailure(errno, kPathNotFound));
    }
    if (!S_ISDIR(st.st_mode)) throw Failure(kPathNotFound);
  }
  return host;
}

// The kernel's protected-symlinks rule: a link in a sticky, world-writable directory (/tmp) is
// followed only when it is the user's own or the directory owner's, so that a link planted there
// by another user cannot redirect a save.
bool MayFollow(const std::string& link, const struct stat& linkStat) {
  if (linkStat.st_uid == geteuid()) return true;
  struct stat dir;
  if (stat(DirectoryOf(link).c_str(), &dir) != 0) return false;
  bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
  return !shared || dir.st_uid == linkStat.st_uid;
}

// Where a save really goes: through symbolic links to the file they name, so that the link
// stays a link.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kSymlinkHops; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (!MayFollow(path, st)) throw Failure(kAccessError);
    std::vector<char> target(4096);
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) == target.size()) return path;
    std::string link(target.data(), static_cast<std::size_t>(n));
    path = link.starts_with('/') ? link : Join(DirectoryOf(path), link);
  }
  throw Failure(OpenFailure(ELOOP, kPathNotFound));
}

// A file opened for reading. Only regular files get here; the file stays non-blocking, so that
// one of the few regular files that wait for data (/proc/kmsg) cannot hold the program forever.
class InputFile : public FileStream {
 public:
  InputFile(int fd, int timeoutMs) : fd_(fd), timeoutMs_(timeoutMs) {}
  ~InputFile() override { close(); }

  bool isDevice() const override { return false; }
  void write(std::string_view) override { throw Failure(kBadFileMode); }
  std::size_t read(char* buffer, std::size_t size) override {
    if (fd_ < 0) throw Failure(kBadFileMode);
    return ReadWaiting(fd_, buffer, size, timeoutMs_);
  }
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  int timeoutMs_;
};

// The replacement takes over the old file's owner, group, mode and extended attributes (its ACL
// among them). Owner first: a change of owner clears the set-id bits that the mode then restores;
// a set-id bit is kept only with the owner or group it was given for.
void TakeOverAttributes(int fd, const std::string& target, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    mode &= ~static_cast<mode_t>(S_ISUID);
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISGID);
  }
  static_cast<void>(fchmod(fd, mode) == 0);

  int source = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (source < 0) return;
  std::vector<char> names(4096);
  ssize_t size = flistxattr(source, names.data(), names.size());
  for (ssize_t at = 0; size > 0 && at < size; at += static_cast<ssize_t>(strlen(&names[at])) + 1) {
    const char* name = &names[at];
    std::vector<char> value(65536);
    ssize_t length = fgetxattr(source, name, value.data(), value.size());
    if (length >= 0) {
      static_cast<void>(fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0));
    }
  }
  ::close(source);
}

// A save: the bytes go to a temporary file beside the target, which replaces the target only
// in close(). Any failure, or destruction without close(), removes the temporary file and leaves
// the target as it was.
class ReplacingFile : public FileStream {
 public:
  ReplacingFile(int fd, std::string temp, std::string target, std::optional<struct stat> old,
                bool mayReplace)
      : fd_(fd),
        temp_(std::move(temp)),
        target_(std::move(target)),
        old_(old),
        mayReplace_(mayReplace) {}
  ~ReplacingFile() override { discard(); }

  bool isDevice() const override { return false; }
  std::size_t read(char*, std::size_t) override { throw Failure(kBadFileMode); }

  void write(std::string_view bytes) override {
    // A file-size limit is a full disk (EFBIG) to report, not a signal that ends the program.
    SignalsIgnored sizeLimit({SIGXFSZ});
    while (!bytes.empty()) {
      if (fd_ < 0) throw Failure(kBadFileMode);
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(TransferFailure(errno));
      if (n == 0) fail(kDiskFull);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void close() override {
    if (fd_ < 0) return;
    if (fsync(fd_) != 0) fail(TransferFailure(errno));
    giveFinalAttributes();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) fail(TransferFailure(errno));
    unsigned flags = mayReplace_ ? 0 : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), flags) != 0) {
      fail(errno == EEXIST ? kFileExists : OpenFailure(errno, kDeviceIoError));
    }
    temp_.clear();
    // The rename itself reaches the disk with the directory.
    int dir = open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      fsync(dir);
      ::close(dir);
    }
  }

 private:
  [[noreturn]] void fail(int number, SourcePlace where = SourcePlace::here()) {
    discard();
    throw Failure(number, where);
  }
  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) unlink(temp_.c_str());
    temp_.clear();
  }

  // Only now, with every byte in place, may the file become readable to others.
  void giveFinalAttributes() {
    if (old_) {
      TakeOverAttributes(fd_, target_, *old_);
      return;
    }
    mode_t mask = umask(0);
    umask(mask);
    static_cast<void>(fchmod(fd_, 0666 & ~mask) == 0);
  }

  int fd_;
  std::string temp_;
  std::string target_;
  std::optional<struct stat> old_;
  bool mayReplace_;
};

std::string TemporaryName(const std::string& dir, unsigned attempt) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32) ^
                 (uint64_t{attempt} * 0x9E3779B97F4A7C15ull);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = ".celbox-";
  for (int i = 0; i < 12; ++i, mix >>= 4) name += kDigits[mix & 15];
  return Join(dir, name + ".tmp");
}

std::unique_ptr<FileStream> OpenReplacing(const std::string& hostPath, bool mayReplace) {
  std::string target = FollowLinks(hostPath);
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) throw Failure(OpenFailure(errno, kTooManyFiles));
  if (exists && !mayReplace) throw Failure(kFileExists);
  if (exists) {
    // A save replaces files only: renaming over a device or a FIFO would remove the node.
    if (!S_ISREG(st.st_mode)) throw Failure(kAccessError);
    // No write bit at all is the PC's read-only attribute, honoured even where the system
    // would let this user write (root).
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) throw Failure(kAccessError);
    int probe = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) throw Failure(OpenFailure(errno, kTooManyFiles));
    ::close(probe);
  }

  std::string dir = DirectoryOf(target);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string temp = TemporaryName(dir, attempt);
    // Readable by nobody else while it is written; the final mode comes once it is created.
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw Failure(errno == ENOENT ? kPathNotFound : OpenFailure(errno, kTooManyFiles));
    std::optional<struct stat> old;
    if (exists) old = st;
    return std::make_unique<ReplacingFile>(fd, temp, target, old, mayReplace);
  }
  throw Failure(kTooManyFiles);
}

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
// `timeoutMs` is a device timeout. errno as the printer port reports it (ENOSPC is out of paper).
void WriteToPrinter(int fd, std::string_view bytes, int timeoutMs) {
  // A reader that has gone and a file-size limit are errors to report, not signals that end the
  // program.
  SignalsIgnored quiet({SIGPIPE, SIGXFSZ});
  int64_t deadline = MonotonicNowMs() + timeoutMs;
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      EndIfAsked();
      int64_t left = deadline - MonotonicNowMs();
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
  PrinterFile(int fd, int timeoutMs) : fd_(fd), timeoutMs_(timeoutMs) {}
  ~PrinterFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool isDevice() const override { return true; }
  std::size_t read(char*, std::size_t) override { throw Failure(kBadFileMode); }
  void write(std::string_view bytes) override {
    if (fd_ < 0) throw Failure(kBadFileMode);
    WriteToPrinter(fd_, bytes, timeoutMs_);
  }
  void close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw Failure(kDeviceFault);
  }

 private:
  int fd_;
  int timeoutMs_;
};

// The printer as a command that reads the stream on its standard input. It runs in a session of
// its own, away from the terminal, with its output discarded so it cannot disturb the screen.
// The print is over once the command has taken every byte and the end of its input; what it
// does after that is its own business.
class PrinterCommand : public FileStream {
 public:
  PrinterCommand(int fd, pid_t pid, DeviceTimeouts timeouts)
      : fd_(fd), pid_(pid), timeouts_(timeouts) {}
  ~PrinterCommand() override { abandon(); }

  bool isDevice() const override { return true; }
  std::size_t read(char*, std::size_t) override { throw Failure(kBadFileMode); }

  void write(std::string_view bytes) override {
    if (fd_ < 0) throw Failure(kBadFileMode);
    try {
      WriteToPrinter(fd_, bytes, timeouts_.progressMs);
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
    ::close(fd_);
    fd_ = -1;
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
  // Waits until the command has read everything in the pipe, or has gone. No progress for the
  // deadline is a device timeout.
  void awaitDrained() {
    int64_t deadline = MonotonicNowMs() + timeouts_.progressMs;
    int queued = -1;
    for (;;) {
      int now = 0;
      if (ioctl(fd_, FIONREAD, &now) != 0 || now == 0) return;
      pollfd gone{fd_, 0, 0};  // POLLERR alone: the reading end is closed
      if (::poll(&gone, 1, 0) > 0 && (gone.revents & POLLERR)) return;
      if (now != queued) deadline = MonotonicNowMs() + timeouts_.progressMs;
      queued = now;
      if (MonotonicNowMs() >= deadline) throw Failure(kDeviceTimeout);
      EndIfAsked();
      ::poll(nullptr, 0, kRetryPauseMs);
    }
  }
  // A print that is not completed is cancelled: the command's whole process group ends, and it is
  // reaped without being waited for.
  void abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ < 0) return;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    ReapInBackground(pid_);
    pid_ = -1;
  }

  int fd_;
  pid_t pid_;
  DeviceTimeouts timeouts_;
};

std::unique_ptr<FileStream> StartPrinterCommand(const std::string& command,
                                                DeviceTimeouts timeouts) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw Failure(kDeviceTimeout);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int error = 0;
  pid_t pid =
      StartChild({"/bin/sh", "-c", command}, nullptr, {pipeFds[0], null, null, true, false}, error);
  ::close(pipeFds[0]);
  if (null >= 0) ::close(null);
  if (pid < 0) {
    ::close(pipeFds[1]);
    // No process to be had is a device that does not answer; a shell that cannot run, a fault.
    throw Failure(error == ENOMEM || error == EAGAIN ? kDeviceTimeout : kDeviceFault);
  }
  fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
  return std::make_unique<PrinterCommand>(pipeFds[1], pid, timeouts);
}

}  // namespace

int OpenFailure(int err, int otherwise) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessError;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
    case EAGAIN:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EIO:
      return kDeviceIoError;
    case ENAMETOOLONG:
      return kBadFileName;
    case ENXIO:
    case ENODEV:
      return kDeviceUnavailable;
    case ENOMEDIUM:
      return kDiskNotReady;
    case EMEDIUMTYPE:
      return kDiskMediaError;
    default:
      return otherwise;
  }
}

int TransferFailure(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessError;
    case EROFS:
    case EAGAIN:
    case EBUSY:
      return kPermissionDenied;
    case ENOMEDIUM:
      return kDiskNotReady;
    case EMEDIUMTYPE:
      return kDiskMediaError;
    default:
      return kDeviceIoError;
  }
}

std::size_t ReadWaiting(int fd, char* buffer, std::size_t size, int timeoutMs) {
  int64_t deadline = MonotonicNowMs() + timeoutMs;
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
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

DosFileSystem::DosFileSystem(std::string rootDir, std::string currentDir,
                             std::string printerSetting, DeviceTimeouts timeouts)
    : rootDir_(rootDir.empty() ? "/" : std::move(rootDir)),
      currentDir_(currentDir.empty() ? "." : std::move(currentDir)),
      printerSetting_(std::move(printerSetting)),
      timeouts_(timeouts) {}

std::unique_ptr<FileStream> DosFileSystem::openForOutput(const std::string& dosName) {
  DosPath path = ParseDosName(dosName);
  if (path.printer) return openPrinter();
  return OpenReplacing(HostPath(path, rootDir_, currentDir_), true);
}

std::string DosFileSystem::hostPath(const std::string& dosName) const {
  DosPath path = ParseDosName(dosName);
  if (path.printer) throw Failure(kAccessError);
  return HostPath(path, rootDir_, currentDir_);
}

std::unique_ptr<FileStream> DosFileSystem::openNewForOutput(const std::string& dosName) {
  DosPath path = ParseDosName(dosName);
  if (path.printer) throw Failure(kFileExists);
  return OpenReplacing(HostPath(path, rootDir_, currentDir_), false);
}

std::unique_ptr<FileStream> DosFileSystem::openForInput(const std::string& dosName) {
  DosPath path = ParseDosName(dosName);
  if (path.printer) throw Failure(kAccessError);
  std::string host = HostPath(path, rootDir_, currentDir_);
  // Only regular files are read: a FIFO, a device or a directory could block or never end. The
  // kind is checked before opening, and again on the open file in case the name changed.
  struct stat st;
  if (stat(host.c_str(), &st) != 0) throw Failure(OpenFailure(errno, kFileNotFound));
  if (!S_ISREG(st.st_mode)) throw Failure(kAccessError);
  int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw Failure(OpenFailure(errno, kFileNotFound));
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Failure(kAccessError);
  }
  return std::make_unique<InputFile>(fd, timeouts_.progressMs);
}

std::unique_ptr<FileStream> DosFileSystem::openPrinter() {
  if (printerSetting_.starts_with('|')) {
    return StartPrinterCommand(printerSetting_.substr(1), timeouts_);
  }
  int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  std::string device = printerSetting_;
  if (device.empty()) {
    struct stat st;
    device = stat("/dev/usb/lp0", &st) == 0 ? "/dev/usb/lp0" : "/dev/lp0";
  } else {
    flags |= O_CREAT;  // a file named by the user collects the printouts
  }
  // Never blocking: a FIFO without a reader is tried again until a reader comes or the deadline
  // passes, and every write waits only as long as the device makes progress.
  int64_t deadline = MonotonicNowMs() + timeouts_.progressMs;
  int fd;
  while ((fd = open(device.c_str(), flags, 0666)) < 0) {
    if (errno == EINTR) continue;
    if (errno != ENXIO || MonotonicNowMs() >= deadline) {
      throw Failure(errno == ENOSPC ? kOutOfPaper : kDeviceTimeout);
    }
    EndIfAsked();
    ::poll(nullptr, 0, kRetryPauseMs * 5);
  }
  return std::make_unique<PrinterFile>(fd, timeouts_.progressMs);
}

}  // namespace celbox
