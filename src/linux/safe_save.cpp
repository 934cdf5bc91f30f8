// Saves through a temporary file that replaces the target only when complete, taking over the
// old file's owner, mode and extended attributes.
#include "linux/safe_save.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "linux/child_process.h"
#include "linux/file_failures.h"
#include "linux/path_walk.h"
#include "linux/unique_fd.h"

namespace celbox {

using namespace failures;

namespace {

// The replacement takes over the old file's owner, group, mode and extended attributes (its ACL
// among them). Owner first: a change of owner clears the set-id bits that the mode then restores;
// a set-id bit is kept only with the owner or group it was given for.
void TakeOverAttributes(int fd, int dir, const std::string& target, const struct stat& old) {
  mode_t mode = old.st_mode & 07777;
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    mode &= ~static_cast<mode_t>(S_ISUID);
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) mode &= ~static_cast<mode_t>(S_ISGID);
  }
  static_cast<void>(fchmod(fd, mode) == 0);

  UniqueFd held(
      openat(dir, target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (!held) return;
  int source = held.get();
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
}

// A save: the bytes go to a temporary file beside the target, which replaces the target only
// in close(). Any failure, or destruction without close(), removes the temporary file and leaves
// the target as it was.
class ReplacingFile : public FileStream {
 public:
  ReplacingFile(UniqueFd fd, WalkedPath target, std::string temp, std::optional<struct stat> old,
                bool mayReplace)
      : fd_(std::move(fd)),
        dir_(target.releaseDir()),
        temp_(std::move(temp)),
        target_(target.name()),
        old_(old),
        mayReplace_(mayReplace) {}
  ~ReplacingFile() override { discard(); }

  bool isDevice() const override { return false; }
  std::size_t read(char*, std::size_t) override { throw Failure(kBadFileMode); }

  void write(std::string_view bytes) override {
    // A file-size limit is a full disk (EFBIG) to report, not a signal that ends the program.
    SignalsIgnored sizeLimit({SIGXFSZ});
    while (!bytes.empty()) {
      if (!fd_) throw Failure(kBadFileMode);
      ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(TransferFailure(errno));
      if (n == 0) fail(kDiskFull);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void close() override {
    if (!fd_) return;
    if (fsync(fd_.get()) != 0) fail(TransferFailure(errno));
    giveFinalAttributes();
    if (fd_.close() != 0) fail(TransferFailure(errno));
    unsigned flags = mayReplace_ ? 0 : RENAME_NOREPLACE;
    if (renameat2(dir_.get(), temp_.c_str(), dir_.get(), target_.c_str(), flags) != 0) {
      fail(errno == EEXIST ? kFileExists : OpenFailure(errno, kDeviceIoError));
    }
    temp_.clear();
    // The rename itself reaches the disk with the directory.
    UniqueFd dir(openat(dir_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) fsync(dir.get());
  }

 private:
  [[noreturn]] void fail(int number, SourcePlace where = SourcePlace::here()) {
    discard();
    throw Failure(number, where);
  }
  void discard() {
    fd_.reset();
    if (!temp_.empty()) unlinkat(dir_.get(), temp_.c_str(), 0);
    temp_.clear();
  }

  // Only now, with every byte in place, may the file become readable to others.
  void giveFinalAttributes() {
    if (old_) {
      TakeOverAttributes(fd_.get(), dir_.get(), target_, *old_);
      return;
    }
    mode_t mask = umask(0);
    umask(mask);
    static_cast<void>(fchmod(fd_.get(), 0666 & ~mask) == 0);
  }

  UniqueFd fd_;
  UniqueFd dir_;  // where the target and the temporary file are
  std::string temp_;
  std::string target_;
  std::optional<struct stat> old_;
  bool mayReplace_;
};

std::string TemporaryName(unsigned attempt) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 32) ^
                 (uint64_t{attempt} * 0x9E3779B97F4A7C15ull);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name = ".celbox-";
  for (int i = 0; i < 12; ++i, mix >>= 4) name += kDigits[mix & 15];
  return name + ".tmp";
}

}  // namespace

std::unique_ptr<FileStream> OpenReplacing(WalkedPath target, bool mayReplace) {
  const char* name = target.name().c_str();
  struct stat st;
  bool exists = fstatat(target.dir(), name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) throw Failure(OpenFailure(errno, kTooManyFiles));
  if (exists && !mayReplace) throw Failure(kFileExists);
  if (exists) {
    // A save replaces files only: renaming over a device, a FIFO or a link that appeared since
    // the walk would remove the node.
    if (!S_ISREG(st.st_mode)) throw Failure(kAccessError);
    // No write bit at all is the PC's read-only attribute, honoured even where the system
    // would let this user write (root).
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) throw Failure(kAccessError);
    UniqueFd probe(
        openat(target.dir(), name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!probe) throw Failure(OpenFailure(errno, kTooManyFiles));
  }

  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string temp = TemporaryName(attempt);
    // Readable by nobody else while it is written; the final mode comes once it is created.
    UniqueFd fd(openat(target.dir(), temp.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd && errno == EEXIST) continue;
    if (!fd) throw Failure(errno == ENOENT ? kPathNotFound : OpenFailure(errno, kTooManyFiles));
    std::optional<struct stat> old;
    if (exists) old = st;
    return std::make_unique<ReplacingFile>(std::move(fd), std::move(target), temp, old, mayReplace);
  }
  throw Failure(kTooManyFiles);
}

}  // namespace celbox
