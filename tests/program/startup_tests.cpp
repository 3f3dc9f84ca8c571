// Start-up and shutdown with real threads (no window): each scenario runs in a child
// process, since the process ends from the update thread.
#include "runtime/core/flags.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/rt_error.h"
#include "runtime/program/startup.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
std::atomic<int> statements_run{0};

// Runs `program` as the program thread, stands in for the window thread with
// `window_side`, and waits for the process to end.
[[noreturn]] void run_headless(void (*program)(), void (*window_side)() = nullptr) {
    char name[] = "quillform";
    char* argv[] = {name, nullptr};
    runtime_start_headless(1, argv, program);
    if (window_side) window_side();
    for (;;) host_sleep_ms(100);
}

// A program of numbered statements that does nothing but count.
void counting_statement(uint32_t line) {
    statements_run.fetch_add(1);
    host_sleep_ms(2);
    if (check_requested.load()) statement_check(line);
}

void program_that_ends() {
    counting_statement(1);
    end_requested.store(1);
    stop_program_thread();
}

void program_with_missing_file() {
    rt_error(53);
    statement_check(65);
    std::fputs("after line 65\n", stderr);
    end_requested.store(1);
    stop_program_thread();
}

// A real integer division by zero on the program thread (the sanitizer's own check
// is off here, so that the processor's exception is what happens).
__attribute__((noinline, no_sanitize("undefined"))) int divide(int dividend, int divisor) {
    return dividend / divisor;
}

volatile int zero = 0;

void program_dividing_by_zero() {
    // The box must be shown by the program thread outside the signal handler, where
    // SIGFPE is not blocked any more.
    message_box_set_handler([](std::string_view, std::string_view, box_buttons) {
        sigset_t blocked;
        pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
        std::fputs(sigismember(&blocked, SIGFPE) ? "inside the handler\n" : "outside the handler\n",
                   stderr);
        return box_answer::ok;
    });
    counting_statement(1);
    std::fprintf(stderr, "quotient %d\n", divide(7, zero));
    counting_statement(2);
}

void endless_program() {
    for (uint32_t line = 1;; ++line) counting_statement(line);
}

void wait_until(bool (*condition)()) {
    for (int i = 0; i < 500 && !condition(); ++i) host_sleep_ms(10);
    if (!condition()) _exit(3);
}

TEST(startup_death_test, program_end_shuts_down_with_status_0) {
    EXPECT_EXIT(run_headless(program_that_ends), testing::ExitedWithCode(0), "");
}

TEST(startup_death_test, division_by_zero_is_critical_error_11_outside_the_signal_handler) {
    EXPECT_EXIT(
        run_headless(program_dividing_by_zero), testing::ExitedWithCode(2),
        "--- Critical Error ---\nDivision by zero\noutside the handler\n--- answered OK\n$");
}

TEST(startup_death_test, no_in_the_error_dialog_ends_with_status_2) {
    EXPECT_EXIT(
        run_headless(program_with_missing_file), testing::ExitedWithCode(2),
        "--- Unhandled Error #53 ---\nLine:65\nFile not found\nContinue\\?\n--- answered No\n$");
}

TEST(startup_death_test, yes_in_the_error_dialog_runs_the_next_statement) {
    EXPECT_EXIT(
        {
            answer_boxes({box_answer::yes});
            run_headless(program_with_missing_file);
        },
        testing::ExitedWithCode(0), "answered Yes\nafter line 65\n");
}

TEST(startup_death_test, close_box_stops_a_running_program_with_status_0) {
    EXPECT_EXIT(run_headless(endless_program,
                             [] {
                                 wait_until([] { return statements_run.load() > 5; });
                                 close_requested.fetch_or(1);
                             }),
                testing::ExitedWithCode(0), "");
}

TEST(startup_death_test, pause_holds_the_program_until_released) {
    EXPECT_EXIT(run_headless(endless_program,
                             [] {
                                 wait_until([] { return statements_run.load() > 5; });
                                 pause_requested.store(1);
                                 check_requested.store(1);
                                 host_sleep_ms(50);
                                 int held_at = statements_run.load();
                                 host_sleep_ms(200);
                                 if (statements_run.load() != held_at) _exit(4);
                                 pause_requested.store(0);
                                 wait_until([] { return statements_run.load() > 20; });
                                 end_requested.store(1);
                             }),
                testing::ExitedWithCode(0), "");
}
} // namespace
