// DOS names on Linux: a name is checked by the DOS rules first, then walked component by
// component, each typed component matched to its entry as the PC would find it.
#include "linux/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "base/cp437.h"
#include "base/text.h"
#include "linux/file_failures.h"
#include "linux/unique_fd.h"

namespace celbox {

using namespace failures;

namespace {

constexpr std::size_t kNameMax = 255;

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool SameAsciiIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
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
    path.printer = SameAsciiIgnoringCase(std::string_view(last).substr(0, last.find('.')), "LPT1");
  }
  return path;
}

namespace {

// The names in a directory held open, "." and ".." left out.
// Calls `each` with every name in a directory held open, "." and ".." left out.
template <typename Each>
void ForEachEntry(int dir, Each each) {
  UniqueFd listing(openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing) return;
  DIR* entries = fdopendir(listing.get());
  if (entries == nullptr) return;
  listing.release();  // closedir() closes it
  while (dirent* entry = readdir(entries)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") each(name);
  }
  closedir(entries);
}

std::vector<std::string> EntriesOf(int dir) {
  std::vector<std::string> names;
  ForEachEntry(dir, [&](std::string_view name) { names.emplace_back(name); });
  return names;
}

}  // namespace

AliasList AliasMemory::kept(int dir) const {
  struct stat st;
  if (fstat(dir, &st) != 0) return {};
  auto found = byDirectory_.find({st.st_dev, st.st_ino});
  return found == byDirectory_.end() ? AliasList{} : found->second;
}

void AliasMemory::remember(int dir, const std::string& name, const std::string& alias) {
  struct stat st;
  if (fstat(dir, &st) != 0) return;
  AliasList& list = byDirectory_[{st.st_dev, st.st_ino}];
  for (auto& entry : list) {
    if (entry.first == name) {
      entry.second = alias;
      return;
    }
  }
  list.emplace_back(name, alias);
}

namespace {

bool IsAscii(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<uint8_t>(c) < 128; });
}

// Whether `name` is `typed` on the PC. A character beyond ASCII never folds to one within it, so
// a typed name in ASCII needs no decoding of the names it is held against.
bool SameOnThePc(std::string_view name, const std::string& typed, bool typedAscii,
                 const std::u32string& key) {
  if (typedAscii) return IsAscii(name) && SameAsciiIgnoringCase(name, typed);
  return FoldedName(name) == key;
}

}  // namespace

std::string MatchTypedEntry(int dir, const std::string& typed, AliasMemory& aliases) {
  struct stat st;
  if (fstatat(dir, typed.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) return typed;
  // Every alias made holds a "~": a name without one needs no aliases, nor the list of names.
  const bool mayBeAlias = typed.find('~') != std::string::npos;
  bool typedAscii = IsAscii(typed);
  std::u32string key = FoldedName(typed);
  auto listed = [&](const std::string& name) {
    return fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  };
  AliasList kept = aliases.kept(dir);
  // A short name given in its own case leads back to itself before its case variants.
  for (const auto& [name, alias] : kept) {
    if (IsShortName(name) && FoldedName(alias) == key && listed(name)) return name;
  }
  std::vector<std::string> names;
  std::string best;
  bool found = false;
  ForEachEntry(dir, [&](std::string_view name) {
    if ((!found || name < best) && SameOnThePc(name, typed, typedAscii, key)) {
      best = name;
      found = true;
    }
    if (mayBeAlias) names.emplace_back(name);
  });
  if (found) return best;
  // A name given out for a file still to be made (a new long name on the command line) leads to
  // that name, so the first save creates it as it was given.
  for (const auto& [name, alias] : kept) {
    if (FoldedName(alias) == key && !listed(name)) return name;
  }
  // An alias given out before keeps its name while that is there: the first such one, as the
  // aliases of the whole directory would have it (no short name of the directory can be the
  // same, or it would have been found above).
  for (const auto& [name, alias] : kept) {
    if (FoldedName(alias) == key && !IsShortName(name) && listed(name)) return name;
  }
  if (!mayBeAlias) return typed;
  for (const auto& [name, alias] : ShortAliases(std::move(names), kept)) {
    if (SameOnThePc(alias, typed, typedAscii, key)) {
      aliases.remember(dir, name, alias);
      return name;
    }
  }
  return typed;
}

std::vector<bool> TakenOnThePc(int dir, const std::vector<std::string>& names) {
  std::map<std::u32string, std::vector<std::size_t>> wanted;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::u32string key = FoldedName(names[i]);
    longest = std::max(longest, key.size());
    wanted[std::move(key)].push_back(i);
  }
  std::vector<bool> taken(names.size(), false);
  for (const std::string& entry : EntriesOf(dir)) {
    // A name in ASCII has a character a byte: one longer than the longest wanted is none of them.
    if (entry.size() > longest && IsAscii(entry)) continue;
    auto found = wanted.find(FoldedName(entry));
    if (found == wanted.end()) continue;
    for (std::size_t i : found->second) taken[i] = true;
  }
  return taken;
}

WalkedPath WalkDosPath(const DosPath& path, const std::string& rootDir, int currentDir,
                       AliasMemory& aliases) {
  // The host's limit on the length of a path holds for the name as given, though it is walked in
  // parts; a relative name starts from the directory held open, however long its own path is.
  std::size_t length = path.absolute ? rootDir.size() : 0;
  std::deque<PathStep> steps;
  for (const std::string& component : path.components) {
    steps.push_back({component, true});
    length += component.size() + 1;
  }
  if (length >= PATH_MAX) throw Failure(kBadFileName);
  auto match = [&](int dir, const std::string& typed) {
    return MatchTypedEntry(dir, typed, aliases);
  };
  if (path.absolute) return WalkPath(rootDir, std::move(steps), match);
  return WalkPathFrom(currentDir, ".", std::move(steps), match);
}

namespace {

// The program upper-cases the letters of the name it is started with: a short name given in
// another case that exists as given must still lead there, not to a case variant that comes first
// in byte order.
void KeepCaseOfGivenName(int place, const std::string& name, AliasMemory& aliases) {
  std::string upper = name;
  for (char& c : upper) c = AsciiUpper(c);
  if (upper == name) return;
  struct stat st;
  if (place >= 0 && fstatat(place, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    aliases.remember(place, name, upper);
  }
}

}  // namespace

std::string DosNameOfLinuxPath(const std::string& linuxPath, int currentDir,
                               AliasMemory& aliases) {
  bool absolute = linuxPath.starts_with('/');
  // Each directory on the way held open in turn, from the one names start from.
  UniqueFd place(openat(currentDir, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::string dosName = absolute ? "\\" : "";
  std::deque<PathStep> steps = LinuxSteps(linuxPath);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    std::string component = steps[i].name;
    if (component != "." && component != ".." && IsShortName(component)) {
      KeepCaseOfGivenName(place.get(), component, aliases);
    } else if (component != "." && component != "..") {
      if (place) {
        std::vector<std::string> entries = EntriesOf(place.get());
        // The last part may name a file still to be made: it gets the alias it will have.
        bool toBeMade = i + 1 == steps.size() &&
                        std::find(entries.begin(), entries.end(), component) == entries.end();
        if (toBeMade) entries.push_back(component);
        for (const auto& [name, alias] : ShortAliases(std::move(entries), aliases.kept(place.get()))) {
          if (name == component) {
            component = alias;
            aliases.remember(place.get(), name, alias);
            break;
          }
        }
      }
    }
    if (place) {
      place.reset(openat(place.get(), steps[i].name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    dosName += component;
    if (i + 1 < steps.size()) dosName += '\\';
  }
  return dosName;
}

}  // namespace celbox
