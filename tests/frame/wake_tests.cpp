// Sleeping until woken: the wake counter and the stop signal that the timer thread
// sleeps on. Each sleep here has no time limit, so a wake that is lost hangs the
// test instead of passing it.
#include "runtime/frame/flags.h"
#include "runtime/frame/stop_signal.h"
#include "runtime/frame/wake_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
TEST(wake_counter, a_raise_before_the_sleep_is_not_lost) {
    wake_counter counter;
    uint64_t seen = wake_count(counter);
    wake_raise(counter);
    EXPECT_EQ(wake_wait(counter, seen, -1), seen + 1);
    // A limited sleep with nothing raised ends with the count unchanged.
    EXPECT_EQ(wake_wait(counter, seen + 1, 1), seen + 1);
}

TEST(wake_counter, raises_from_another_thread_end_the_sleep) {
    wake_counter counter;
    constexpr uint64_t raises = 200;
    std::thread raiser([&] {
        for (uint64_t i = 0; i < raises; ++i) wake_raise(counter);
    });
    uint64_t seen = 0;
    while (seen < raises) seen = wake_wait(counter, seen, -1);
    raiser.join();
    EXPECT_EQ(seen, raises);
}

TEST(stop_signal, the_stop_ends_every_sleeper) {
    stop_requested = 0;
    std::atomic<int> ended{0};
    std::thread sleepers[3];
    for (std::thread& sleeper : sleepers)
        sleeper = std::thread([&] {
            wait_for_stop();
            ended.fetch_add(1);
        });
    EXPECT_EQ(ended.load(), 0);
    announce_stop();
    for (std::thread& sleeper : sleepers) sleeper.join();
    EXPECT_EQ(ended.load(), 3);
    EXPECT_EQ(stop_requested.load(), 1);
    wait_for_stop(); // already announced: returns at once
    stop_requested = 0;
}

} // namespace
