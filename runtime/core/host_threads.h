// Host threads and time: starting threads, sleeping and the clocks.
#pragma once
#include <cstdint>

// Runs `procedure` on a new thread with the default stack and normal priority.
// Threads are never joined. Returns false when the system refused the thread.
bool host_start_thread(void (*procedure)());

// Sleeps for whole milliseconds; 0 only yields the processor.
void host_sleep_ms(uint32_t ms);

// A monotonic clock in milliseconds, for intervals.
uint64_t host_clock_ms();

// The same clock in nanoseconds.
uint64_t host_clock_ns();

// Test seam: wall-clock time in whole seconds, and milliseconds since local midnight,
// the clocks of the time-of-day base that time_of_day.h replaced (its tests hold the
// new base to the old one).
int64_t host_wall_seconds();
int64_t host_local_ms_of_day();

// Nanoseconds since local midnight.
int64_t host_local_ns_of_day();
