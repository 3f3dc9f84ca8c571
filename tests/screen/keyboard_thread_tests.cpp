// Keyboard events across threads: keys pressed on one thread reach a program thread
// that polls take_key; Pause holds it and Ctrl+Break ends the process; the lock-key
// polling changes the held keys while key presses do.
#include "runtime/core/flags.h"
#include "runtime/core/host_keys.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/program_thread.h"
#include "runtime/program/startup.h"
#include "runtime/screen/key_queue.h"
#include "runtime/screen/keyboard.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {
using namespace key_code;

// The program thread writes these and the thread that plays the window reads them, so they are
// atomic. They are global because the conditions given to wait_until capture nothing.
std::atomic<int> keys_taken{0};
std::atomic<int> polls{0};
std::atomic<bool> in_check{false};

// The program thread: takes keys as the line editor does and prints each one's bytes.
void key_reading_program() {
    for (;;) {
        int32_t mark = temp_mark();
        rt_string* key = take_key();
        if (key->length > 0) {
            std::fputs("key", stderr);
            for (int i = 0; i < key->length; ++i) std::fprintf(stderr, " %d", key->text[i]);
            std::fputc('\n', stderr);
            keys_taken.fetch_add(1);
        }
        temp_cleanup(mark, 0);
        polls.fetch_add(1);
        host_sleep_ms(5);
        if (check_requested.load()) {
            std::fputs("check\n", stderr);
            // Set before the call, because statement_check does not return while the pause lasts.
            in_check.store(true);
            statement_check(1);
            in_check.store(false);
            std::fputs("resumed\n", stderr);
        }
    }
}

void wait_until(bool (*condition)()) {
    // At most 500 waits of 10 ms, five seconds; then the process ends with status 3, which the
    // death test rejects, instead of hanging.
    for (int i = 0; i < 500 && !condition(); ++i) host_sleep_ms(10);
    if (!condition()) _exit(3);
}

void press(int32_t code) {
    key_down(code);
    key_up(code);
}

// Stands in for the window thread.
void type_pause_resume_and_break() {
    press('a');
    wait_until([] { return keys_taken.load() == 1; });
    press(pause_key);
    wait_until([] { return in_check.load(); });
    // A running program adds to polls about every 5 ms, so 100 ms would add many. An unchanged
    // count shows that the pause holds it.
    int held_at = polls.load();
    host_sleep_ms(100);
    if (polls.load() != held_at) _exit(4);
    press('x'); // resumes, and is used up by it
    press('y');
    // The second key taken is y. Waiting for it keeps Break from ending the process before its
    // line is printed.
    wait_until([] { return keys_taken.load() == 2; });
    key_down(left_ctrl);
    recovered_key_event(127, break_key, true);
}

[[noreturn]] void run_keys_scenario() {
    char name[] = "quillform";
    char* argv[] = {name, nullptr};
    runtime_start_headless(1, argv, key_reading_program);
    type_pause_resume_and_break();
    // The process is meant to end through Break, so this thread must not return.
    for (;;) host_sleep_ms(100);
}

TEST(keyboard_death_test, pause_holds_the_program_and_ctrl_break_ends_it_with_status_0) {
    // 97 is a and 121 is y; no line has 120, the x that resumed the program.
    EXPECT_EXIT(run_keys_scenario(), testing::ExitedWithCode(0),
                "^key 97\ncheck\nresumed\nkey 121\n");
}

TEST(keyboard_threads_test, lock_polling_and_key_presses_share_the_held_keys) {
    constexpr int rounds = 2000;
    static std::atomic<int> ready{0};
    auto start_together = [] {
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
    };
    std::thread window([&] {
        start_together();
        for (int i = 0; i < rounds; ++i) {
            key_down(left_shift);
            press('a' + i % 26);
            key_up(left_shift);
        }
    });
    std::thread update([&] {
        start_together();
        for (int i = 0; i < rounds; ++i) apply_lock_states({.caps_lock = i % 2 == 0});
        // The last round, i = 1999, turns Caps Lock off, so one more call fixes the state that is
        // checked after both threads end.
        apply_lock_states({.caps_lock = true});
    });
    window.join();
    update.join();
    EXPECT_EQ(held_keys_in_order(), std::vector<int32_t>{caps_lock});
    apply_lock_states({});
    // The presses leave keys waiting, which later tests in this process would otherwise find.
    int32_t mark = temp_mark();
    while (key_queue_length() > 0) take_key();
    temp_cleanup(mark, 0);
}
} // namespace
