// DOS names on Linux. A name is checked by the DOS rules first, then walked component by
// component with the PC's case-insensitivity; saving goes through a temporary file that replaces
// the target only when complete; the printer is a device, a file or a command.
#include "host/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "host/cp437.h"
#include "host/shell.h"

namespace celbox {

namespace {

// Failure numbers of the file and device operations.
constexpr int kDeviceTimeout = 24;
constexpr int kDeviceFault = 25;
constexpr int kOutOfPaper = 27;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;  // a stream used against its direction: a fault of the program
constexpr int kDeviceIoError = 57;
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
constexpr int kSymlinkHops = 40;

// errno of a failed open (or rename); `otherwise` is the number of every unlisted cause.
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

// errno of a failed read, write or sync of a disk file.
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

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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

// Where a save really goes: through symbolic links to the file they name, so that the link
// stays a link.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kSymlinkHops; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::vector<char> target(4096);
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) == target.size()) return path;
    std::string link(target.data(), static_cast<std::size_t>(n));
    path = link.starts_with('/') ? link : Join(DirectoryOf(path), link);
  }
  throw Failure(OpenFailure(ELOOP, kPathNotFound));
}

void ClearNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// A file opened for reading. Only regular files get here; the file stays non-blocking, so that
// one of the few regular files that wait for data (/proc/kmsg) ends where its data ends.
class InputFile : public FileStream {
 public:
  explicit InputFile(int fd) : fd_(fd) {}
  ~InputFile() override { close(); }

  bool isDevice() const override { return false; }
  void write(std::string_view) override { throw Failure(kBadFileMode); }
  std::size_t read(char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno == EAGAIN) return 0;
      if (errno != EINTR) throw Failure(TransferFailure(errno));
    }
  }
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A save: the bytes go to a temporary file beside the target, which replaces the target only
// in close(). Any failure, or destruction without close(), removes the temporary file and leaves
// the target as it was.
class ReplacingFile : public FileStream {
 public:
  ReplacingFile(int fd, std::string temp, std::string target, std::size_t room)
      : fd_(fd), temp_(std::move(temp)), target_(std::move(target)), room_(room) {}
  ~ReplacingFile() override { discard(); }

  bool isDevice() const override { return false; }
  std::size_t read(char*, std::size_t) override { throw Failure(kBadFileMode); }

  void write(std::string_view bytes) override {
    while (!bytes.empty()) {
      if (fd_ < 0) throw Failure(kBadFileMode);
      if (room_ == 0) fail(kDiskFull);
      ssize_t n = ::write(fd_, bytes.data(), std::min(bytes.size(), room_));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(TransferFailure(errno));
      if (n == 0) fail(kDiskFull);
      bytes.remove_prefix(static_cast<std::size_t>(n));
      room_ -= static_cast<std::size_t>(n);
    }
  }

  void close() override {
    if (fd_ < 0) return;
    if (fsync(fd_) != 0) fail(TransferFailure(errno));
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) fail(TransferFailure(errno));
    if (rename(temp_.c_str(), target_.c_str()) != 0) fail(OpenFailure(errno, kDeviceIoError));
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

  int fd_;
  std::string temp_;
  std::string target_;
  std::size_t room_;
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

std::unique_ptr<FileStream> OpenReplacing(const std::string& hostPath, std::size_t room) {
  std::string target = FollowLinks(hostPath);
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) throw Failure(OpenFailure(errno, kTooManyFiles));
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
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) throw Failure(errno == ENOENT ? kPathNotFound : OpenFailure(errno, kTooManyFiles));
    if (exists) {
      // Owner first: a change of owner clears the set-id bits that the mode then restores.
      static_cast<void>(fchown(fd, st.st_uid, st.st_gid) == 0);
      static_cast<void>(fchmod(fd, st.st_mode & 07777) == 0);
    }
    return std::make_unique<ReplacingFile>(fd, temp, target, room);
  }
  throw Failure(kTooManyFiles);
}

// Writes to the printer: errno as the printer port reports it (ENOSPC is out of paper).
void WriteToPrinter(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(errno == ENOSPC ? kOutOfPaper : kDeviceFault);
    if (n == 0) throw Failure(kDeviceIoError);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The printer as a device node or a file (appended to, as a printer adds pages).
class PrinterFile : public FileStream {
 public:
  explicit PrinterFile(int fd) : fd_(fd) {}
  ~PrinterFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool isDevice() const override { return true; }
  std::size_t read(char*, std::size_t) override { throw Failure(kBadFileMode); }
  void write(std::string_view bytes) override {
    if (fd_ < 0) throw Failure(kBadFileMode);
    WriteToPrinter(fd_, bytes);
  }
  void close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) throw Failure(kDeviceFault);
  }

 private:
  int fd_;
};

// The printer as a command that reads the stream on its standard input. It runs in a session of
// its own, away from the terminal, with its output discarded so it cannot disturb the screen.
class PrinterCommand : public FileStream {
 public:
  PrinterCommand(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
  ~PrinterCommand() override { abandon(); }

  bool isDevice() const override { return true; }
  std::size_t read(char*, std::size_t) override { throw Failure(kBadFileMode); }

  void write(std::string_view bytes) override {
    if (fd_ < 0) throw Failure(kBadFileMode);
    try {
      // A reader that has gone is an error to report, not a signal that ends the program.
      SignalsIgnored brokenPipe({SIGPIPE});
      WriteToPrinter(fd_, bytes);
    } catch (const Failure&) {
      abandon();
      throw;
    }
  }

  void close() override {
    if (pid_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    int status = wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw Failure(kDeviceFault);
  }

 private:
  int wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }
  // A print that is not completed is cancelled, so that a command that never ends cannot keep
  // the program waiting.
  void abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ < 0) return;
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    wait();
  }

  int fd_;
  pid_t pid_;
};

std::unique_ptr<FileStream> StartPrinterCommand(const std::string& command) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw Failure(kDeviceTimeout);
  pid_t pid = fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    throw Failure(kDeviceTimeout);
  }
  if (pid == 0) {
    setsid();
    dup2(pipeFds[0], STDIN_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    close_range(3, ~0U, 0);
    ResetSignalsForChild();
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(pipeFds[0]);
  return std::make_unique<PrinterCommand>(pipeFds[1], pid);
}

}  // namespace

DosFileSystem::DosFileSystem(std::string rootDir, std::string currentDir,
                             std::string printerSetting)
    : rootDir_(rootDir.empty() ? "/" : std::move(rootDir)),
      currentDir_(currentDir.empty() ? "." : std::move(currentDir)),
      printerSetting_(std::move(printerSetting)) {}

std::unique_ptr<FileStream> DosFileSystem::openForOutput(const std::string& dosName) {
  DosPath path = ParseDosName(dosName);
  if (path.printer) return openPrinter();
  return OpenReplacing(HostPath(path, rootDir_, currentDir_), diskRoom_);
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
  return std::make_unique<InputFile>(fd);
}

std::unique_ptr<FileStream> DosFileSystem::openPrinter() {
  if (printerSetting_.starts_with('|')) return StartPrinterCommand(printerSetting_.substr(1));
  int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  std::string device = printerSetting_;
  if (device.empty()) {
    struct stat st;
    device = stat("/dev/usb/lp0", &st) == 0 ? "/dev/usb/lp0" : "/dev/lp0";
  } else {
    flags |= O_CREAT;  // a file named by the user collects the printouts
  }
  // Not blocking while opening: a FIFO without a reader or a port that waits must not hang.
  int fd = open(device.c_str(), flags, 0666);
  if (fd < 0) throw Failure(errno == ENOSPC ? kOutOfPaper : kDeviceTimeout);
  ClearNonBlocking(fd);
  return std::make_unique<PrinterFile>(fd);
}

}  // namespace celbox
