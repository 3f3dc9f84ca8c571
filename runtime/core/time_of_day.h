// The emulated time of day: the monotonic tick counter and the local time of day read
// at one instant, and the time of day that base gives at any later tick. The base is
// read at once, to the nanosecond, so start-up has nothing to wait for.
#pragma once
#include <cstdint>

struct time_of_day_base {
    uint64_t clock_ns = 0;       // the monotonic clock at the instant
    int64_t local_ns_of_day = 0; // nanoseconds since local midnight at the same instant
};

// Reads the base now, without waiting.
time_of_day_base read_time_of_day_base();

// Milliseconds since local midnight when the monotonic clock reads `clock_ns` (at or
// after the base's), wrapping at midnight.
int64_t time_of_day_ms(const time_of_day_base& base, uint64_t clock_ns);
