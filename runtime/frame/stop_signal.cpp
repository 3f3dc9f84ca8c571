// The stop request's wake counter beside the stop_requested flag.
#include "runtime/frame/stop_signal.h"

#include "runtime/frame/flags.h"
#include "runtime/frame/wake_counter.h"

namespace {
wake_counter stop_announced;
}

void announce_stop() {
    stop_requested.store(1, std::memory_order_release);
    wake_raise(stop_announced);
}

void wait_for_stop() {
    // The count is read before the flag: an announcement after that read raises
    // the count, so the sleep never misses it.
    uint64_t seen = wake_count(stop_announced);
    while (!stop_requested.load(std::memory_order_acquire))
        seen = wake_wait(stop_announced, seen, -1);
}
