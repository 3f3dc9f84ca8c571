// The time-of-day base: read at once, it gives the time of day that the base read
// after waiting for the wall clock's next second gives, to the millisecond; and the
// time of day it keeps from the tick counter, row by row.
#include "runtime/core/host_threads.h"
#include "runtime/core/time_of_day.h"
#include "tests/screen/screen_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {
constexpr int64_t ms_per_day = 86400000;
constexpr int64_t ns = 1, us = 1000 * ns, ms = 1000 * us, s = 1000 * ms;

struct time_row {
    const char* label;
    int64_t base_local_ns; // since local midnight at the base instant
    int64_t elapsed_ns;    // on the tick counter since then
    int64_t expected_ms;
};

const time_row time_rows[] = {
    {"at_the_base", 12 * 3600 * s + 345 * ms + 678 * us, 0, 12 * 3600 * 1000 + 345},
    {"elapsed_milliseconds_add", 10 * s, 1500 * ms, 11500},
    // The sub-millisecond parts of base and elapsed time add up before the cut.
    {"fractions_carry", 10 * s + 999 * us, 600 * us, 10001},
    {"fractions_do_not_round_up", 10 * s + 400 * us, 599 * us, 10000},
    {"wraps_at_midnight", ms_per_day* ms - 500 * us, 700 * us, 0},
    {"hours_after_midnight", ms_per_day* ms - 1 * s, 3601 * s, 3600 * 1000},
};

class time_of_day_rows : public testing::TestWithParam<time_row> {};

TEST_P(time_of_day_rows, gives_the_time_since_local_midnight) {
    const time_row& row = GetParam();
    const uint64_t base_clock = 7 * 3600 * s + 123456789; // any reading of the tick counter
    time_of_day_base base{base_clock, row.base_local_ns};
    EXPECT_EQ(time_of_day_ms(base, base_clock + static_cast<uint64_t>(row.elapsed_ns)),
              row.expected_ms);
}

INSTANTIATE_TEST_SUITE_P(rows, time_of_day_rows, testing::ValuesIn(time_rows), case_label());

// Milliseconds from b to a around the clock of a day: 0 or 1 either way is agreement.
int64_t day_distance(int64_t a, int64_t b) {
    int64_t d = ((a - b) % ms_per_day + ms_per_day) % ms_per_day;
    return d > ms_per_day / 2 ? ms_per_day - d : d;
}

// The method the base replaces: wait until the wall clock's second changes, then read
// the tick counter and the time of day in milliseconds.
struct waited_base {
    uint64_t clock_ms;
    int64_t of_day_ms;
};

waited_base base_after_waiting() {
    int64_t second = host_wall_seconds();
    while (host_wall_seconds() == second) host_sleep_ms(1);
    return {host_clock_ms(), host_local_ms_of_day()};
}

int64_t waited_time_of_day(const waited_base& base, uint64_t clock_ms) {
    return (base.of_day_ms + static_cast<int64_t>(clock_ms - base.clock_ms)) % ms_per_day;
}

TEST(time_of_day_base, agrees_with_the_base_read_after_waiting_for_the_next_second) {
    // Read first, as start-up reads it, up to a second before the waited one.
    time_of_day_base at_once = read_time_of_day_base();
    waited_base waited = base_after_waiting();
    int64_t largest = 0;
    for (int probe = 0; probe < 400; ++probe) {
        uint64_t clock = host_clock_ns();
        int64_t from_base = time_of_day_ms(at_once, clock);
        int64_t from_waiting = waited_time_of_day(waited, clock / ms);
        int64_t distance = day_distance(from_base, from_waiting);
        largest = std::max(largest, distance);
        ASSERT_LE(distance, 1) << "probe " << probe << ": " << from_base << " against "
                               << from_waiting;
        // And both are the time of day that the wall clock tells.
        int64_t told = host_local_ms_of_day();
        ASSERT_LE(day_distance(told, from_base), 2) << "probe " << probe;
        if (probe % 40 == 0) host_sleep_ms(3);
    }
    RecordProperty("largest_difference_ms", static_cast<int>(largest));
}

TEST(time_of_day_base, the_tick_counter_in_nanoseconds_is_the_millisecond_one) {
    for (int probe = 0; probe < 100; ++probe) {
        uint64_t before = host_clock_ms();
        uint64_t fine = host_clock_ns();
        uint64_t after = host_clock_ms();
        ASSERT_LE(before, fine / ms);
        ASSERT_LE(fine / ms, after);
    }
}
} // namespace
