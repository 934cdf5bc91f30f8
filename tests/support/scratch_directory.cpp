#include "support/scratch_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace celbox::testing {

namespace {

// Removes the entry `name` of `dir` and all below it, by descriptors, whatever the length of
// the paths below (a test may make a directory deeper than a path can name). A directory a
// test made unreadable or unwritable is opened up first.
void RemoveTree(int dir, const std::string& name) {
  if (fchmodat(dir, name.c_str(), S_IRWXU, AT_SYMLINK_NOFOLLOW) != 0) {
    // A link, or an entry of someone else's: removed as it is, or left.
  }
  int fd = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (DIR* entries = fd >= 0 ? fdopendir(fd) : nullptr) {
    std::vector<std::string> names;
    while (dirent* entry = readdir(entries)) {
      std::string_view n = entry->d_name;
      if (n != "." && n != "..") names.emplace_back(n);
    }
    for (const std::string& n : names) {
      if (unlinkat(dirfd(entries), n.c_str(), 0) != 0) RemoveTree(dirfd(entries), n);
    }
    closedir(entries);
  } else if (fd >= 0) {
    close(fd);
  }
  unlinkat(dir, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

ScratchDirectory::ScratchDirectory(std::string_view tag) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("celbox-" + std::string(tag) + "-XXXXXX"))
          .string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  if (!path_.empty()) RemoveTree(AT_FDCWD, path_);
}

}  // namespace celbox::testing
