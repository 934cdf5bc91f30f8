/*
 * Holds one process-wide signal number, 0 meaning none.
 */
#include "linux/end_request.h"

#include <atomic>

namespace celbox {

namespace {
std::atomic<int> g_endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

bool RequestEnd(int sig) {
  int expected = 0;
  // The exchange succeeds only from 0, so a later signal never replaces the first.
  return g_endSignal.compare_exchange_strong(expected, sig);
}

int PendingEndSignal() {
  return g_endSignal;
}

void ForgetEndRequest() {
  g_endSignal = 0;
}

}  // namespace celbox
