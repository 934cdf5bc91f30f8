// The path walk: every component is looked at with fstatat() relative to the directory held open,
// every directory entered with O_NOFOLLOW, every link read through a descriptor of its own. What
// the walk checked is what it uses.
#include "linux/path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "linux/file_failures.h"

namespace celbox {

using namespace failures;

namespace {

// As the kernel allows: more links than this on one walk is a loop.
constexpr int kLinkHops = 40;

int OpenDirectory(int at, const char* name) {
  return openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

[[noreturn]] void PathFailure(int err) {
  throw Failure(err == ENOENT ? kPathNotFound : OpenFailure(err, kPathNotFound));
}

// The target of the link `name` in `dir`, after the rule is checked on the very link read.
std::string ReadLinkChecked(int dir, const std::string& name) {
  UniqueFd link(openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat linkStat, dirStat;
  if (link.get() < 0 || fstat(link.get(), &linkStat) != 0) PathFailure(errno);
  if (!S_ISLNK(linkStat.st_mode)) return {};  // replaced meanwhile: looked at again
  if (fstat(dir, &dirStat) != 0) PathFailure(errno);
  if (!MayFollowLink(linkStat.st_uid, dirStat.st_mode, dirStat.st_uid, geteuid())) {
    throw Failure(kAccessError);
  }
  std::vector<char> target(4096);
  ssize_t n = readlinkat(link.get(), "", target.data(), target.size());
  if (n < 0) PathFailure(errno);
  if (static_cast<std::size_t>(n) == target.size()) PathFailure(ENAMETOOLONG);
  return std::string(target.data(), static_cast<std::size_t>(n));
}

}  // namespace

bool MayFollowLink(unsigned linkOwner, unsigned dirMode, unsigned dirOwner, unsigned follower) {
  bool shared = (dirMode & S_ISVTX) && (dirMode & S_IWOTH);
  return !shared || linkOwner == follower || linkOwner == dirOwner;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

std::deque<PathStep> LinuxSteps(const std::string& path) {
  std::deque<PathStep> steps;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) steps.push_back({path.substr(at, end - at), false});
    at = end + 1;
  }
  return steps;
}

WalkedPath WalkPath(const std::string& start, std::deque<PathStep> steps,
                    const EntryMatcher& match) {
  bool fromRoot = start.starts_with('/');
  std::deque<PathStep> startSteps = LinuxSteps(start);
  steps.insert(steps.begin(), startSteps.begin(), startSteps.end());
  if (!fromRoot) return WalkPathFrom(AT_FDCWD, ".", std::move(steps), match);
  UniqueFd root(OpenDirectory(AT_FDCWD, "/"));
  if (root.get() < 0) PathFailure(errno);
  return WalkPathFrom(root.get(), "/", std::move(steps), match);
}

WalkedPath WalkPathFrom(int from, std::string shown, std::deque<PathStep> steps,
                        const EntryMatcher& match) {
  UniqueFd dir(OpenDirectory(from, "."));
  if (dir.get() < 0) PathFailure(errno);

  int hops = 0;
  while (!steps.empty()) {
    PathStep step = std::move(steps.front());
    steps.pop_front();
    bool last = steps.empty();
    if (step.name == ".") {
      if (last) return WalkedPath(dir.release(), ".", shown);
      continue;
    }
    if (step.name == "..") {
      dir.reset(OpenDirectory(dir.get(), ".."));
      if (dir.get() < 0) PathFailure(errno);
      shown = JoinPath(shown, "..");
      if (last) return WalkedPath(dir.release(), ".", shown);
      continue;
    }
    std::string name = step.typed && match ? match(dir.get(), step.name) : step.name;
    struct stat st;
    if (fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // A last part that is missing is a file still to be made; the caller sees why it is not
      // there when it opens it.
      if (last) return WalkedPath(dir.release(), name, JoinPath(shown, name));
      PathFailure(errno);
    }
    if (S_ISLNK(st.st_mode) || (!last && S_ISDIR(st.st_mode))) {
      if (S_ISDIR(st.st_mode)) {
        int next = OpenDirectory(dir.get(), name.c_str());
        if (next >= 0) {
          dir.reset(next);
          shown = JoinPath(shown, name);
          continue;
        }
        if (errno != ENOTDIR && errno != ELOOP) PathFailure(errno);
        // Swapped for a link since it was looked at: looked at again, as a hop.
      }
      if (++hops > kLinkHops) PathFailure(ELOOP);
      std::string target = S_ISLNK(st.st_mode) ? ReadLinkChecked(dir.get(), name) : "";
      if (target.empty()) {
        steps.push_front({name, false});
        continue;
      }
      std::deque<PathStep> through = LinuxSteps(target);
      if (target.starts_with('/')) {
        dir.reset(OpenDirectory(AT_FDCWD, "/"));
        if (dir.get() < 0) PathFailure(errno);
        shown.assign(1, '/');  // not a literal: g++ 12 warns falsely of overlap
      }
      // A link to a directory given with a trailing slash, or to "/", still ends in a directory.
      if (through.empty() && last) through.push_back({".", false});
      steps.insert(steps.begin(), through.begin(), through.end());
      continue;
    }
    if (!last) throw Failure(kPathNotFound);  // a file where a directory should be
    return WalkedPath(dir.release(), name, JoinPath(shown, name));
  }
  return WalkedPath(dir.release(), ".", shown);
}

}  // namespace celbox
