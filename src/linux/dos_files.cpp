// The DOS file system of the program: names by the DOS rules on the Linux file system, safe saves,
// the printer, and the files Retrieve reads.
#include "linux/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "linux/dos_names.h"
#include "linux/file_failures.h"
#include "linux/printer.h"
#include "linux/retrieve_stream.h"
#include "linux/safe_save.h"
#include "linux/unique_fd.h"

namespace celbox {

using namespace failures;

DosFileSystem::DosFileSystem(std::string rootDir, std::string currentDir,
                             std::string printerSetting, DeviceTimeouts timeouts)
    : DosFileSystem(std::move(rootDir), UniqueFd(), std::move(printerSetting), timeouts) {
  // Reached by the same walk as every name, links and all; where it cannot be, every relative
  // name fails as its walk would have.
  try {
    currentDir_.reset(WalkPath(currentDir.empty() ? "." : currentDir, {{".", false}}).releaseDir());
  } catch (const Failure& failure) {
    currentDirFailure_ = failure.number();
  }
}

int DosFileSystem::currentDir() const {
  if (!currentDir_) throw Failure(currentDirFailure_);
  return currentDir_.get();
}

DosFileSystem::DosFileSystem(std::string rootDir, UniqueFd currentDir, std::string printerSetting,
                             DeviceTimeouts timeouts)
    : rootDir_(rootDir.empty() ? "/" : std::move(rootDir)),
      currentDir_(std::move(currentDir)),
      printerSetting_(std::move(printerSetting)),
      timeouts_(timeouts) {}

std::unique_ptr<FileStream> DosFileSystem::openForOutput(const std::string& dosName) {
  DosPath path = ParseDosName(dosName);
  if (path.printer) return OpenPrinter(printerSetting_, timeouts_);
  return OpenReplacing(WalkDosPath(path, rootDir_, currentDir(), aliases_), true);
}

std::string DosFileSystem::dosNameOf(const std::string& linuxPath) const {
  return DosNameOfLinuxPath(linuxPath, currentDir_.get(), aliases_);
}

std::string DosFileSystem::commandLineNameOf(const std::string& given) const {
  std::size_t first = given.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  std::size_t last = given.find_last_not_of(' ');
  std::string path = given.substr(first, last - first + 1);
  std::replace(path.begin(), path.end(), '\\', '/');
  return DosNameOfLinuxPath(path, currentDir_.get(), aliases_) + given.substr(last + 1);
}

std::unique_ptr<FileStream> DosFileSystem::openNewByShortName(const std::string& linuxDirectory,
                                                              const std::vector<std::string>& names,
                                                              std::string& chosen) {
  std::deque<PathStep> steps = LinuxSteps(linuxDirectory);
  steps.push_back({".", false});
  WalkedPath place = linuxDirectory.starts_with('/')
                         ? WalkPath("/", std::move(steps))
                         : WalkPathFrom(currentDir(), ".", std::move(steps));
  std::vector<bool> taken = TakenOnThePc(place.dir(), names);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (taken[i]) continue;
    UniqueFd dir(fcntl(place.dir(), F_DUPFD_CLOEXEC, 0));
    if (!dir) throw Failure(OpenFailure(errno, kTooManyFiles));
    try {
      std::unique_ptr<FileStream> file = OpenReplacing(
          WalkedPath(dir.release(), names[i], JoinPath(place.path(), names[i])), false);
      chosen = names[i];
      return file;
    } catch (const Failure& failure) {
      // Made since the directory was looked at: the next name.
      if (failure.number() != kFileExists) throw;
    }
  }
  throw Failure(kFileExists);
}

std::string DosFileSystem::hostPath(const std::string& dosName) const {
  DosPath path = ParseDosName(dosName);
  if (path.printer) throw Failure(kAccessError);
  return WalkDosPath(path, rootDir_, currentDir(), aliases_).path();
}

std::unique_ptr<FileStream> DosFileSystem::openNewForOutput(const std::string& dosName) {
  DosPath path = ParseDosName(dosName);
  if (path.printer) throw Failure(kFileExists);
  return OpenReplacing(WalkDosPath(path, rootDir_, currentDir(), aliases_), false);
}

std::unique_ptr<FileStream> DosFileSystem::openForInput(const std::string& dosName) {
  DosPath path = ParseDosName(dosName);
  if (path.printer) throw Failure(kAccessError);
  WalkedPath file = WalkDosPath(path, rootDir_, currentDir(), aliases_);
  const char* name = file.name().c_str();
  // Only regular files are read: a FIFO, a device or a directory could block or never end. The
  // kind is checked before opening, and again on the open file in case the name changed.
  struct stat st;
  if (fstatat(file.dir(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    throw Failure(OpenFailure(errno, kFileNotFound));
  }
  if (!S_ISREG(st.st_mode)) throw Failure(kAccessError);
  UniqueFd fd(openat(file.dir(), name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) throw Failure(OpenFailure(errno, kFileNotFound));
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) throw Failure(kAccessError);
  return RetrieveStream(std::move(fd), timeouts_.progressMs);
}

}  // namespace celbox
