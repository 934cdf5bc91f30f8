// DOS names on the Linux file system: the character rules, the drive, and the walk from a name to
// the host path, component by component with the PC's case-insensitivity.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace celbox {

struct DosPath {
  bool absolute = false;
  std::vector<std::string> components;  // host spelling, padding removed
  bool printer = false;
};

// The character rules of a DOS name, the drive, and the components. Throws 64 or 68.
DosPath ParseDosName(const std::string& dosName);

// The host path of a parsed name; every directory on the way must exist (else 76).
std::string HostPath(const DosPath& path, const std::string& rootDir,
                     const std::string& currentDir);

// Where a save really goes: through symbolic links to the file they name, so that the link
// stays a link. A link the kernel's protected-symlinks rule would not follow is failure 75.
std::string FollowLinks(std::string path);

// Path helpers on host paths.
std::string JoinPath(const std::string& dir, const std::string& name);
std::string DirectoryOf(const std::string& path);

}  // namespace celbox
