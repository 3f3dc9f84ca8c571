// The wake counters beside the end_requested, stop_requested and threads_stopped flags.
#include "runtime/core/stop_signal.h"

#include "runtime/core/flags.h"
#include "runtime/core/wake_counter.h"

namespace {
wake_counter end_asked;
wake_counter stop_announced;
wake_counter thread_stopped;
} // namespace

void request_end() {
    end_requested.store(1, std::memory_order_release);
    wake_raise(end_asked);
}

void wait_for_end_request(int64_t limit_ms) {
    uint64_t seen = wake_count(end_asked);
    if (end_requested.load(std::memory_order_acquire)) return;
    wake_wait(end_asked, seen, limit_ms);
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

void report_thread_stopped(uint32_t bit) {
    threads_stopped.fetch_or(bit);
    wake_raise(thread_stopped);
}

void wait_for_threads_stopped(uint32_t all) {
    uint64_t seen = wake_count(thread_stopped);
    while (threads_stopped.load(std::memory_order_acquire) != all)
        seen = wake_wait(thread_stopped, seen, -1);
}
