// The input decoder fed arbitrary bytes: cut into reads anywhere the same bytes give the same
// events, and whatever waits for a timeout (a lone Esc, a stale sequence) is resolved in time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "terminal/input_decoder.h"

namespace {

using celbox::InputDecoder;
using celbox::InputEvent;
using celbox::fuzzing::Check;

constexpr int64_t kStart = 1'000'000;

// Lengths of reads and pauses between them, drawn from the input's first two bytes.
class Plan {
 public:
  Plan(uint8_t a, uint8_t b) : state_(static_cast<uint32_t>(a) << 8 | b | 1u) {}
  std::size_t nextLength() { return next() % 24 + 1; }
  int64_t nextPause() { return next() % 4 == 0 ? next() % 700 : next() % 40; }

 private:
  uint32_t next() {
    state_ = state_ * 1103515245u + 12345u;
    return state_ >> 8;
  }
  uint32_t state_;
};

// Runs every timer to its end, as the host does when nothing more arrives: each one comes due
// within a bounded time, and after a bounded number of them nothing waits.
void Settle(InputDecoder& decoder, int64_t now, std::vector<InputEvent>& out) {
  for (int rounds = 0;; ++rounds) {
    Check(rounds < 100, "timers keep coming due with no input");
    int due = decoder.msUntilExpiry(now);
    if (due < 0) return;
    Check(due <= 60'000, "a timer is due far away");
    now += due;
    decoder.expire(now, out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  // Half the runs with the terminal program's settings: its Alt keys named (B, C, M, T), and
  // the 8-bit Alt keys of a multiplexer on.
  InputDecoder settings;
  if (data[0] & 1) {
    static constexpr uint8_t kAltKeys[] = {0x30, 0x2E, 0x32, 0x14};
    settings.setAltKeys(kAltKeys);
    settings.setEightBitMeta(true);
  }

  // All at once, and in reads of every length, at one moment: the same events.
  std::vector<InputEvent> whole, pieces;
  InputDecoder once = settings;
  once.feed(bytes, kStart, whole);
  Settle(once, kStart, whole);
  InputDecoder cut = settings;
  Plan lengths(data[0], data[1]);
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t n = std::min(lengths.nextLength(), bytes.size() - at);
    cut.feed(bytes.substr(at, n), kStart, pieces);
    at += n;
  }
  Settle(cut, kStart, pieces);
  Check(whole == pieces, "the reads' cuts change the events");

  // With pauses between the reads, as the terminal host runs it: every timer that is due is
  // resolved when it says, and none is left waiting at the end.
  InputDecoder timed = settings;
  std::vector<InputEvent> events;
  Plan plan(data[1], data[0]);
  int64_t now = kStart;
  auto runTimers = [&](int64_t until) {
    for (int rounds = 0;; ++rounds) {
      Check(rounds < 1000, "a timer never stops coming due");
      int due = timed.msUntilExpiry(now);
      Check(due >= -1 && due <= 60'000, "a timer is due far away");
      if (due < 0 || now + due > until) return;
      now += due;
      timed.expire(now, events);
      Check(due != 0 || timed.msUntilExpiry(now) != 0, "expiring a due timer changes nothing");
    }
  };
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t n = std::min(plan.nextLength(), bytes.size() - at);
    timed.feed(bytes.substr(at, n), now, events);
    at += n;
    runTimers(now + plan.nextPause());
  }
  Settle(timed, now, events);
  return 0;
}
