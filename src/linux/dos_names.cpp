// DOS names on Linux: a name is checked by the DOS rules first, then walked component by
// component with the PC's case-insensitivity.
#include "linux/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "base/cp437.h"
#include "base/text.h"
#include "linux/file_failures.h"

namespace celbox {

using namespace io_failure;

namespace {

constexpr std::size_t kNameMax = 255;
constexpr int kSymlinkHops = 40;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

}  // namespace

std::string JoinPath(const std::string& dir, const std::string& name) {
  return dir.ends_with('/') ? dir + name : dir + "/" + name;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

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

}  // namespace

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

namespace {

// The entry of `dir` that a DOS component names: the exact name when it exists, else the first
// case variant in byte order, else the component itself (a name still to be created).
std::string MatchEntry(const std::string& dir, const std::string& component) {
  struct stat st;
  if (lstat(JoinPath(dir, component).c_str(), &st) == 0 || errno != ENOENT) return component;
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

}  // namespace

std::string HostPath(const DosPath& path, const std::string& rootDir,
                     const std::string& currentDir) {
  std::string host = path.absolute ? rootDir : currentDir;
  for (std::size_t i = 0; i < path.components.size(); ++i) {
    host = JoinPath(host, MatchEntry(host, path.components[i]));
    if (i + 1 == path.components.size()) break;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
      throw Failure(errno == ENOENT ? kPathNotFound : OpenFailure(errno, kPathNotFound));
    }
    if (!S_ISDIR(st.st_mode)) throw Failure(kPathNotFound);
  }
  return host;
}

namespace {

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

}  // namespace

std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kSymlinkHops; ++hop) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (!MayFollow(path, st)) throw Failure(kAccessError);
    std::vector<char> target(4096);
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) == target.size()) return path;
    std::string link(target.data(), static_cast<std::size_t>(n));
    path = link.starts_with('/') ? link : JoinPath(DirectoryOf(path), link);
  }
  throw Failure(OpenFailure(ELOOP, kPathNotFound));
}

}  // namespace celbox
