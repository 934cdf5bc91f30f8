// DOS names on the Linux file system: the character rules, the drive, and the walk from a name to
// the file it names, each typed component matched as the PC would find it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "linux/path_walk.h"
#include "linux/short_names.h"

namespace celbox {

struct DosPath {
  bool absolute = false;
  std::vector<std::string> components;  // host spelling, padding removed
  bool printer = false;
};

// The character rules of a DOS name, the drive, and the components. Throws 64 or 68.
DosPath ParseDosName(const std::string& dosName);

// The aliases given out so far, by directory. An alias once used keeps leading to the same file
// while that file is there, even when names that come before it in byte order appear since: a
// save to the alias a drawing was loaded under never lands in another file.
class AliasMemory {
 public:
  AliasList kept(int dir) const;
  void remember(int dir, const std::string& name, const std::string& alias);

 private:
  std::map<std::pair<uint64_t, uint64_t>, AliasList> byDirectory_;  // by device and inode
};

// The entry of the directory `dir` that a typed component names: the exact name when it exists,
// else the first case variant in byte order, else the Linux name whose short alias it is, else the
// component itself (a name still to be created).
std::string MatchTypedEntry(int dir, const std::string& typed, AliasMemory& aliases);

// Of `names`, which an entry of the directory `dir` is on the PC (the name in any case), in one
// look at the directory and with no alias worked out.
std::vector<bool> TakenOnThePc(int dir, const std::vector<std::string>& names);

// Walks a parsed name from `rootDir` when it is absolute, else from the directory `currentDir`
// (a descriptor).
WalkedPath WalkDosPath(const DosPath& path, const std::string& rootDir, int currentDir,
                       AliasMemory& aliases);

// A Linux path (from the root, or from `currentDir`) as a DOS name that leads back to it: every
// component that is no short name as its alias, where it exists; the others as they are.
std::string DosNameOfLinuxPath(const std::string& linuxPath, int currentDir,
                               AliasMemory& aliases);

}  // namespace celbox
