// The wake counter over the standard library's condition variable.
#include "runtime/core/wake_counter.h"

#include <chrono>

void wake_raise(wake_counter& counter) {
    {
        std::lock_guard<std::mutex> held(counter.lock);
        ++counter.count;
    }
    // With the lock already released, a woken thread need not block on the raiser.
    counter.raised.notify_all();
}

uint64_t wake_count(wake_counter& counter) {
    std::lock_guard<std::mutex> held(counter.lock);
    return counter.count;
}

uint64_t wake_wait(wake_counter& counter, uint64_t seen, int64_t limit_ms) {
    std::unique_lock<std::mutex> held(counter.lock);
    // A raise since the caller's look (seen 4, count 5) ends the wait before any sleep; a spurious
    // wake-up sleeps on.
    auto changed = [&] { return counter.count != seen; };
    if (limit_ms < 0)
        counter.raised.wait(held, changed);
    else
        counter.raised.wait_for(held, std::chrono::milliseconds(limit_ms), changed);
    // Still equal to `seen` only when the limit ran out.
    return counter.count;
}
