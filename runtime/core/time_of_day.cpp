// The time-of-day base and the time of day kept from it.
#include "runtime/core/time_of_day.h"

#include "runtime/core/host_threads.h"

namespace {
constexpr int64_t ns_per_ms = 1000000;
constexpr int64_t ms_per_day = 86400000;
} // namespace

time_of_day_base read_time_of_day_base() {
    // The wall clock read between two readings of the tick counter: their middle is
    // the instant of the wall clock's reading, to a fraction of a microsecond.
    uint64_t before = host_clock_ns();
    int64_t local = host_local_ns_of_day();
    uint64_t after = host_clock_ns();
    return {before + (after - before) / 2, local};
}

int64_t time_of_day_ms(const time_of_day_base& base, uint64_t clock_ns) {
    int64_t elapsed = static_cast<int64_t>(clock_ns - base.clock_ns);
    return (base.local_ns_of_day + elapsed) / ns_per_ms % ms_per_day;
}
