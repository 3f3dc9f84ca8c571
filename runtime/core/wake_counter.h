// A counter that some threads raise and one thread sleeps on: the way a thread that
// has nothing to do rests until there is, instead of waking at a fixed rate to look.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct wake_counter {
    std::mutex lock; // only keeps a raise from slipping between a look and the sleep
    std::condition_variable raised;
    uint64_t count = 0;
};

// Counts one event and wakes the sleepers. Any thread.
void wake_raise(wake_counter& counter);

// The events counted so far. Any thread.
uint64_t wake_count(wake_counter& counter);

// Sleeps until the count differs from `seen` or `limit_ms` have passed (no limit
// when negative). Returns the count.
uint64_t wake_wait(wake_counter& counter, uint64_t seen, int64_t limit_ms);
