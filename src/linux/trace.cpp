#include "linux/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <variant>

#include "base/failure.h"
#include "linux/clock.h"
#include "linux/file_failures.h"
#include "linux/path_walk.h"

namespace celbox::trace {

namespace detail {
int g_descriptor = -1;
}  // namespace detail

namespace {

int64_t g_startMs = 0;
bool g_started = false;
// Lines the descriptor did not take when they came, not yet told in the trace.
uint64_t g_dropped = 0;
// A line was cut short: the next one starts on a line of its own.
bool g_lineOpen = false;

// One write, never a wait: a trace that takes nothing now (a full disk, a reader that stalls)
// costs the program nothing but the line. Returns how much of `text` went.
std::size_t WriteNow(std::string_view text) {
  for (;;) {
    ssize_t n = ::write(detail::g_descriptor, text.data(), text.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;
  }
}

// Writes `text` whole; false, and the line cut short noted, when the descriptor did not take it.
bool WriteWhole(const std::string& text) {
  std::string line = g_lineOpen ? "\n" + text : text;
  std::size_t n = WriteNow(line);
  if (n == line.size()) {
    g_lineOpen = false;
    return true;
  }
  if (n > 0) g_lineOpen = line[n - 1] != '\n';
  return false;
}

std::string Stamp() {
  char stamp[32];
  int64_t ms = MonotonicNowMs() - g_startMs;
  std::snprintf(stamp, sizeof stamp, "%6lld.%03lld ", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  return stamp;
}

// The lines dropped so far, told ahead of anything else; false when that could not be told yet.
bool TellDropped() {
  if (g_dropped == 0) return true;
  std::string line = Stamp() + "dropped " + std::to_string(g_dropped) +
                     (g_dropped == 1 ? " line" : " lines") + ": the trace took no more then\n";
  if (!WriteWhole(line)) return false;
  g_dropped = 0;
  return true;
}

void WriteLine(std::string_view what, std::string_view text) {
  std::string line = Stamp();
  line += what;
  if (!text.empty()) (line += ' ') += text;
  line += '\n';
  if (!TellDropped() || !WriteWhole(line)) ++g_dropped;
}

const char* KindName(MouseEvent::Kind kind) {
  switch (kind) {
    case MouseEvent::Kind::Press:
      return "press";
    case MouseEvent::Kind::Release:
      return "release";
    case MouseEvent::Kind::Motion:
      return "motion";
    case MouseEvent::Kind::Wheel:
      return "wheel";
  }
  return "?";
}

}  // namespace

UniqueFd OpenTraceFile(const std::string& path, std::string& error) {
  auto refuse = [&](const std::string& why) {
    error = "cannot write the trace (CELBOX_TRACE) to " + path + ": " + why;
    return UniqueFd();
  };
  std::optional<WalkedPath> at;
  try {
    at.emplace(WalkPath(path.starts_with('/') ? "/" : ".", LinuxSteps(path)));
  } catch (const Failure& failure) {
    return refuse(LinuxFailureText(failure.number()));
  }
  const char* name = at->name().c_str();
  // For the user alone: the trace holds everything typed, a name or a password for the shell
  // among it. Not blocking, and only a regular file: nothing on the way may hold the start up.
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  UniqueFd fd(openat(at->dir(), name, kFlags | O_CREAT | O_EXCL, 0600));
  if (fd) return fd;
  if (errno != EEXIST) return refuse(std::strerror(errno));
  // A file that is there is used only when it could be one this user made for the trace: it is
  // emptied then, so that one run is one trace; anything else is left as it was.
  struct stat st {};
  if (fstatat(at->dir(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return refuse(std::strerror(errno));
  if (S_ISREG(st.st_mode)) {
    fd.reset(openat(at->dir(), name, kFlags));
    if (!fd) return refuse(std::strerror(errno));
    if (fstat(fd.get(), &st) != 0) return refuse(std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode)) return refuse("it is there and is not a regular file");
  if (st.st_uid != geteuid()) return refuse("it is there and belongs to another user");
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return refuse("it is there and others may read or write it (chmod 600 lets it be used)");
  }
  if (st.st_nlink != 1) return refuse("it is there and has other names (hard links)");
  if (ftruncate(fd.get(), 0) != 0) return refuse(std::strerror(errno));
  return fd;
}

void Begin(UniqueFd fd) {
  g_started = true;
  detail::g_descriptor = fd.release();
  g_startMs = MonotonicNowMs();
  g_dropped = 0;
  g_lineOpen = false;
}

void Flush() {
  if (On()) TellDropped();
}

bool Start(std::string& error) {
  if (g_started) return true;
  g_started = true;
  const char* path = std::getenv("CELBOX_TRACE");
  if (path == nullptr || *path == '\0') return true;
  UniqueFd fd = OpenTraceFile(path, error);
  if (!fd) return false;
  Begin(std::move(fd));
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  Note(std::string("start TERM=") + (term ? term : "(unset)") +
       " COLORTERM=" + (colorterm ? colorterm : "(unset)"));
  return true;
}

void Bytes(std::string_view what, std::string_view bytes) {
  if (On()) WriteLine(what, Escaped(bytes));
}

void Events(std::string_view from, const std::vector<InputEvent>& events, std::size_t first) {
  if (!On()) return;
  for (std::size_t i = first; i < events.size(); ++i) {
    WriteLine(from, Described(events[i]));
  }
}

void Note(std::string_view text) {
  if (On()) WriteLine(text, "");
}

std::string Escaped(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1B) {
      out += "\\e";
    } else if (byte == '\\' || byte == '"') {
      (out += '\\') += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;  // printable ASCII, and UTF-8 as sent
    }
  }
  return out + "\"";
}

std::string Described(const InputEvent& event) {
  char text[128];
  if (const KeyEvent* key = std::get_if<KeyEvent>(&event)) {
    std::snprintf(text, sizeof text, "key scan=%02X%s mods=%02X char=%u", key->scan,
                  key->extended ? " extended" : "", key->modifiers, key->character);
    std::string line = text;
    if (key->locksKnown) {
      std::snprintf(text, sizeof text, " locks=%02X", key->locks);
      line += text;
    }
    if (key->withoutLocks) line += " without-locks";
    return line;
  }
  const MouseEvent& mouse = std::get<MouseEvent>(event);
  std::snprintf(text, sizeof text, "mouse %s button=%d column=%d row=%d", KindName(mouse.kind),
                mouse.button, mouse.column, mouse.row);
  return text;
}

}  // namespace celbox::trace
