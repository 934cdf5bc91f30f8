/*
 * Samples the system clocks afresh on each call and keeps no state between calls.
 */
#include "linux/clock.h"

#include <time.h>

namespace celbox {

int64_t MonotonicNowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

double LocalTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  // The nanoseconds are cut to whole milliseconds first: 01:02:03 with 456,789,000 ns gives
  // 3723.456.
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(now.tv_nsec / 1'000'000) / 1000.0;
}

CalendarDate LocalDate() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace celbox
