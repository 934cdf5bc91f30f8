// The entry is read here, not through the curses library: two capabilities of one small file
// do not pay for loading a library at every start.
#include "terminal/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "base/visible_text.h"
#include "linux/unique_fd.h"

namespace celbox {

namespace {

// The name itself, or the name followed by a variant ("foot-extra", "st-256color").
bool InFamily(std::string_view term, std::string_view family) {
  return term == family || (term.starts_with(family) && term[family.size()] == '-');
}

// What a family of TERM names is known to do, beside or against its terminfo entry.
enum class Known {
  ReportsSgrMouse,  // reports the mouse in the SGR form, though the machine may lack its entry
  NeverReports,     // its entry may say kmous, but not for the reports the program asks for
  Multiplexer,      // keeps the terminal outside from the program's requests for its Alt keys
};

struct Family {
  std::string_view name;
  Known known;
};

constexpr Family kFamilies[] = {
    // No entry in a stock Debian 12 (ncurses-term adds alacritty and st). kitty 0.26.5 tried
    // here; the others as their documents say.
    {"kitty", Known::ReportsSgrMouse},
    {"xterm-kitty", Known::ReportsSgrMouse},
    {"foot", Known::ReportsSgrMouse},
    {"wezterm", Known::ReportsSgrMouse},
    {"ghostty", Known::ReportsSgrMouse},
    {"xterm-ghostty", Known::ReportsSgrMouse},
    {"contour", Known::ReportsSgrMouse},
    {"alacritty", Known::ReportsSgrMouse},
    {"st", Known::ReportsSgrMouse},
    {"mintty", Known::ReportsSgrMouse},
    // The Linux console has kmous, for its own mouse protocol; it knows neither the alternate
    // screen nor SGR reports. The other two report nothing.
    {"linux", Known::NeverReports},
    {"dumb", Known::NeverReports},
    {"vt100", Known::NeverReports},
    // tmux 3.3a and GNU screen 4.09, tried here; also screen.xterm-256color and the like.
    {"screen", Known::Multiplexer},
    {"tmux", Known::Multiplexer},
};

bool Is(std::string_view term, Known known) {
  for (const Family& family : kFamilies) {
    if (family.known == known && InFamily(term, family.name)) return true;
  }
  return known == Known::Multiplexer && term.starts_with("screen.");
}

bool UnderMultiplexer(std::string_view term) {
  for (const char* variable : {"TMUX", "STY"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return true;
  }
  return Is(term, Known::Multiplexer);
}

// Entries are small (xterm-256color: 4 KB); anything far larger is not one.
constexpr std::size_t kMaxEntrySize = 64 * 1024;
constexpr int kBackColorErase = 28;  // the boolean's place in the standard order
constexpr int kKeyMouse = 355;       // the string's

int Short(std::string_view bytes, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  return static_cast<int16_t>(byte(at) | byte(at + 1) << 8);
}

std::optional<std::string> ReadSmallFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat status {};
  if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size > static_cast<off_t>(kMaxEntrySize)) {
    return std::nullopt;
  }
  // Sized by the file: a buffer of the largest size would be paged in at every start.
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t size = 0;
  while (size < bytes.size()) {
    ssize_t n = ::read(fd.get(), bytes.data() + size, bytes.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  bytes.resize(size);
  return bytes;
}

// The places a terminal's entry is looked for, first to last, as the curses library looks.
std::vector<std::string> TerminfoDirectories() {
  std::vector<std::string> dirs;
  auto add = [&](std::string_view dir) {
    if (!dir.empty()) dirs.emplace_back(dir);
  };
  if (const char* own = std::getenv("TERMINFO")) add(own);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    dirs.push_back(std::string(home) + "/.terminfo");
  }
  constexpr std::string_view kSystem = "/usr/share/terminfo";
  if (const char* list = std::getenv("TERMINFO_DIRS")) {
    std::string_view rest = list;
    while (true) {
      std::size_t colon = rest.find(':');
      std::string_view dir = rest.substr(0, colon);
      add(dir.empty() ? kSystem : dir);  // an empty one is the system's
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (std::string_view dir :
       {std::string_view("/etc/terminfo"), std::string_view("/lib/terminfo"), kSystem}) {
    add(dir);
  }
  return dirs;
}

}  // namespace

std::optional<TerminfoEntry> ParseTerminfoEntry(std::string_view bytes) {
  constexpr int kLegacyMagic = 0432, kWideMagic = 01036;  // numbers of 16 and of 32 bits
  constexpr std::size_t kHeader = 12;
  if (bytes.size() < kHeader) return std::nullopt;
  int magic = Short(bytes, 0);
  if (magic != kLegacyMagic && magic != kWideMagic) return std::nullopt;
  int names = Short(bytes, 2), booleans = Short(bytes, 4), numbers = Short(bytes, 6);
  int strings = Short(bytes, 8), table = Short(bytes, 10);
  if (names < 0 || booleans < 0 || numbers < 0 || strings < 0 || table < 0) return std::nullopt;
  std::size_t at = kHeader + static_cast<std::size_t>(names);
  std::size_t booleansAt = at;
  at += static_cast<std::size_t>(booleans);
  at += at % 2;  // the numbers start on an even byte
  at += static_cast<std::size_t>(numbers) * (magic == kWideMagic ? 4 : 2);
  std::size_t offsetsAt = at;
  at += static_cast<std::size_t>(strings) * 2;
  if (at + static_cast<std::size_t>(table) > bytes.size()) return std::nullopt;
  TerminfoEntry entry;
  entry.backColorErase = booleans > kBackColorErase && bytes[booleansAt + kBackColorErase] == 1;
  if (strings > kKeyMouse) {
    // Absent (-1) and cancelled (-2) strings have negative offsets.
    int offset = Short(bytes, offsetsAt + 2 * kKeyMouse);
    entry.hasKeyMouse = offset >= 0 && offset < table;
  }
  return entry;
}

std::optional<TerminfoEntry> FindTerminfoEntry(std::string_view term) {
  // A name is a file's name, never a path.
  if (term.empty() || term.find('/') != std::string_view::npos || term == "." || term == "..") {
    return std::nullopt;
  }
  constexpr char kHex[] = "0123456789abcdef";
  unsigned char first = static_cast<unsigned char>(term.front());
  const std::string byLetter = std::string(1, term.front()) + "/" + std::string(term);
  // Where file names ignore case, the entries are filed under the first byte in hexadecimal.
  const std::string byHex =
      std::string{kHex[first >> 4], kHex[first & 15]} + "/" + std::string(term);
  for (const std::string& dir : TerminfoDirectories()) {
    for (const std::string* file : {&byLetter, &byHex}) {
      // A damaged file is passed over, as the curses library does.
      if (std::optional<std::string> bytes = ReadSmallFile(dir + "/" + *file)) {
        if (std::optional<TerminfoEntry> entry = ParseTerminfoEntry(*bytes)) return entry;
      }
    }
  }
  return std::nullopt;
}

TerminalTraits ReadTerminalTraits() {
  TerminalTraits traits;
  const char* name = std::getenv("TERM");
  std::string_view term = name != nullptr ? name : "";
  traits.multiplexer = UnderMultiplexer(term);
  const char* tmux = std::getenv("TMUX");
  traits.underTmux = tmux != nullptr && *tmux != '\0';
  std::optional<TerminfoEntry> entry = FindTerminfoEntry(term);
  bool kmous = entry && entry->hasKeyMouse;
  traits.erasesInBackground = entry && entry->backColorErase;
  const char* forced = std::getenv("CELBOX_MOUSE");
  traits.reportsMouse = (forced != nullptr && std::string_view(forced) == "1") ||
                        (!term.empty() && !Is(term, Known::NeverReports) &&
                         (Is(term, Known::ReportsSgrMouse) || kmous));
  return traits;
}

std::string NoMouseNotice() {
  const char* name = std::getenv("TERM");
  std::string term = name == nullptr || *name == '\0' ? std::string("TERM is not set")
                                                      : "TERM=" + VisibleText(name);
  return "celbox: " + term +
         ": no mouse reports known for this terminal; if it does report the mouse, run "
         "CELBOX_MOUSE=1 celbox\n";
}

}  // namespace celbox
