// The machine's clocks, the same for every display.
#pragma once

#include <cstdint>

#include "ports/display.h"

namespace celbox {

// CLOCK_MONOTONIC in milliseconds.
int64_t MonotonicNowMs();
// Seconds since local midnight, in millisecond steps.
double LocalTimeOfDay();
// Today's local date.
CalendarDate LocalDate();

}  // namespace celbox
