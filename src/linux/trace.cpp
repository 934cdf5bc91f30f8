#include "linux/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "linux/clock.h"
#include "linux/write_all.h"

namespace celbox::trace {

namespace detail {
int g_descriptor = -1;
}  // namespace detail

namespace {

constexpr int kWriteMs = 1000;  // a trace on a stuck device must not hold the program up
int64_t g_startMs = 0;
bool g_started = false;

void WriteLine(std::string_view what, std::string_view text) {
  char stamp[32];
  int64_t ms = MonotonicNowMs() - g_startMs;
  std::snprintf(stamp, sizeof stamp, "%6lld.%03lld ", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  std::string line = stamp;
  line += what;
  if (!text.empty()) (line += ' ') += text;
  line += '\n';
  WriteAll(detail::g_descriptor, line.data(), line.size(), kWriteMs);
}

const char* KindName(MouseEvent::Kind kind) {
  switch (kind) {
    case MouseEvent::Kind::Press:
      return "press";
    case MouseEvent::Kind::Release:
      return "release";
    case MouseEvent::Kind::Motion:
      return "motion";
  }
  return "?";
}

}  // namespace

bool Start(std::string& error) {
  if (g_started) return true;
  g_started = true;
  const char* path = std::getenv("CELBOX_TRACE");
  if (path == nullptr || *path == '\0') return true;
  // For the user alone: the trace holds everything typed, a name or a password for the shell
  // among it. A file that was there is replaced, so that one run is one trace. Not blocking, so
  // that a FIFO nobody reads is an error at once instead of a program that never starts.
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  struct stat status {};
  if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) fchmod(fd, 0600);
  if (fd < 0) {
    error = std::string("cannot write the trace (CELBOX_TRACE) to ") + path + ": " +
            std::strerror(errno);
    return false;
  }
  detail::g_descriptor = fd;
  g_startMs = MonotonicNowMs();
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
