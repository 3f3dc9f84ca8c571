// Host threads and time: starting threads, sleeping and the clocks.
#pragma once
#include <cstdint>

// Runs `procedure` on a new thread with the default stack and normal priority.
// Threads are never joined. Returns false when the system refused the thread.
bool host_start_thread(void (*procedure)());

// Runs `procedure(argument)` on a new thread with the default stack and normal
// priority, never joined: what it hands back it publishes itself (an atomic flag
// stored with release). Returns false when the system refused the thread.
bool host_start_thread_with(void (*procedure)(void*), void* argument);

// How many processors this process may run on (its affinity), at least 1.
int32_t host_usable_processors();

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
