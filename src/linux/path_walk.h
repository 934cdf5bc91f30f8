// The walk from a path to the file it names, one component at a time from an open directory, so
// that no link on the way can be swapped in between a check and its use. Every symbolic link met
// is followed only as the kernel's protected-links rule allows, whether the kernel applies the
// rule or not.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>

#include "linux/unique_fd.h"

namespace celbox {

// One component of a path: a Linux name taken as it is, or a name typed on the PC, which is
// matched among the entries of its directory (case variants, short aliases).
struct PathStep {
  std::string name;
  bool typed = false;
};

// The entry of the directory `dir` (a descriptor) that a typed component names.
using EntryMatcher = std::function<std::string(int dir, const std::string& typed)>;

// Where a path leads: a directory held open and an entry in it, which was not a symbolic link
// when the walk looked (it may not exist yet). The name "." is the directory itself.
class WalkedPath {
 public:
  WalkedPath(int dir, std::string name, std::string path)
      : dir_(dir), name_(std::move(name)), path_(std::move(path)) {}

  int dir() const { return dir_.get(); }
  const std::string& name() const { return name_; }
  // The path as walked, for messages and checks: the links on the way resolved as text.
  const std::string& path() const { return path_; }
  // Gives up the directory descriptor to the caller, who closes it.
  int releaseDir() { return dir_.release(); }

 private:
  UniqueFd dir_;
  std::string name_;
  std::string path_;
};

// Whether a link owned by `linkOwner` in a directory of `dirMode` owned by `dirOwner` may be
// followed by the user `follower`: not when the directory is sticky and world-writable and the
// link belongs neither to the follower nor to the directory's owner.
bool MayFollowLink(unsigned linkOwner, unsigned dirMode, unsigned dirOwner, unsigned follower);

// Walks `steps` from `start` (absolute from "/", or relative to the current directory). A
// directory on the way that is missing or no directory is failure 76; a refused link, 75.
WalkedPath WalkPath(const std::string& start, std::deque<PathStep> steps,
                    const EntryMatcher& match = {});
// The same from the directory `from` (a descriptor, which stays the caller's), shown as `shown`.
WalkedPath WalkPathFrom(int from, std::string shown, std::deque<PathStep> steps,
                        const EntryMatcher& match = {});

// `dir` "/" `name`, with one slash between them.
std::string JoinPath(const std::string& dir, const std::string& name);

// The components of a Linux path as steps taken as they are.
std::deque<PathStep> LinuxSteps(const std::string& path);

}  // namespace celbox
