// Sleeping until woken: the wake counter and the stop signal that the timer thread
// sleeps on. Each sleep here has no time limit, so a wake that is lost hangs the
// test instead of passing it.
#include "runtime/core/flags.h"
#include "runtime/core/stop_signal.h"
#include "runtime/core/wake_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

// The update thread's rest ends when the end is asked for, not at the end of its period:
// with no limit on the sleep, a lost wake hangs the test.
TEST(stop_signal, the_end_request_ends_the_rest_at_once) {
    end_requested = 0;
    std::atomic<bool> rested{false};
    std::thread update([&] {
        wait_for_end_request(-1);
        rested.store(true);
    });
    EXPECT_FALSE(rested.load());
    request_end();
    update.join();
    EXPECT_TRUE(rested.load());
    EXPECT_EQ(end_requested.load(), 1);
    wait_for_end_request(-1); // already asked: returns at once
    end_requested = 0;
}

TEST(stop_signal, the_shutdown_waits_for_both_threads_and_no_longer) {
    threads_stopped = 0;
    std::atomic<bool> waited{false};
    std::thread shutdown([&] {
        wait_for_threads_stopped(3);
        waited.store(true);
    });
    report_thread_stopped(2);
    // One of the two is not enough.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(waited.load());
    std::thread program([] { report_thread_stopped(1); });
    program.join();
    shutdown.join();
    EXPECT_TRUE(waited.load());
    EXPECT_EQ(threads_stopped.load(), 3u);
    threads_stopped = 0;
}

} // namespace
