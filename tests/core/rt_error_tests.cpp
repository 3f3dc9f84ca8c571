// Runtime errors: recording, the dialog's title and text, and the critical errors
// that end the process.
#include "runtime/core/flags.h"
#include "runtime/core/host_process.h"
#include "runtime/core/memory.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/rt_error.h"
#include "runtime/core/static_pool.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {
// The trap the program thread runs under, reached through a real signal.
void raise_arithmetic_exception() {
    // The first callable runs with the trap in force, so the signal raised inside it leads to the
    // second, which reports error 11. That error is critical and ends the process, so callers must
    // run this in a child process.
    host_run_trapping_arithmetic([] { std::raise(SIGFPE); }, [] { rt_error(11); });
}

// A thread that runs no trap (here the test's own thread once a trap has ended).
void raise_arithmetic_exception_outside_a_trap() {
    // An empty body lets the trap begin and end at once, so the raise below meets the handler with
    // no trap around it.
    host_run_trapping_arithmetic([] {}, [] { rt_error(11); });
    std::raise(SIGFPE);
}

// The pending error and the check request are process-wide. Since a recorded error outlasts later
// ones, one left by an earlier test would mask the number a test raises.
class rt_error_test : public testing::Test {
  protected:
    void SetUp() override {
        pending_error = 0;
        check_requested = 0;
        reset_boxes();
    }
    void TearDown() override { pending_error = 0; }
};

TEST_F(rt_error_test, first_error_of_a_statement_wins) {
    EXPECT_EQ(rt_error(53), 53);
    EXPECT_EQ(check_requested.load(), 1);
    // The result is the number on record, 53, not the argument.
    EXPECT_EQ(rt_error(62), 53);
    EXPECT_EQ(pending_error, 53u);
}

TEST_F(rt_error_test, numbers_below_one_become_illegal_function_call) {
    for (int32_t number : {0, -1, -2147483647 - 1}) {
        // Without this reset the 5 recorded for 0 would also be returned for the other two
        // numbers, and their conversion would go untested.
        pending_error = 0;
        EXPECT_EQ(rt_error(number), 5) << number;
    }
}

TEST_F(rt_error_test, dialog_title_and_text) {
    struct row {
        const char* label;
        uint32_t number, line;
        const char* title;
        const char* text;
    } rows[] = {
        {"missing file", 53, 65, "Unhandled Error #53", "Line:65\nFile not found\nContinue?"},
        {"no message", 99, 7, "Unhandled Error #99", "Line:7\nUnprintable error\nContinue?"},
        {"memory block", 300, 12, "Critical Error #300", "Line:12\nMemory region out of range"},
        {"invalid handle", 258, 143, "Unhandled Error #258", "Line:143\nInvalid handle\nContinue?"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(error_dialog_title(r.number), r.title) << r.label;
        EXPECT_EQ(error_dialog_text(r.number, r.line), r.text) << r.label;
    }
}

TEST_F(rt_error_test, critical_numbers) {
    for (int32_t number : {11, 256, 257, 502, 504, 512, 518})
        EXPECT_TRUE(is_critical_error(number)) << number;
    // 300 is not critical here although its title says so: raising it returns to the caller, and
    // the process ends only when the statement check has shown its box.
    for (int32_t number : {5, 53, 258, 300, 313, 501, 519})
        EXPECT_FALSE(is_critical_error(number)) << number;
}

TEST_F(rt_error_test, yes_clears_the_error_and_continues) {
    rt_error(62);
    // The answer must be queued first, because the box is shown and answered inside the statement
    // check.
    answer_boxes({box_answer::yes});
    statement_check(77);
    EXPECT_EQ(pending_error, 0u);
    EXPECT_EQ(check_requested.load(), 0);
    ASSERT_EQ(shown_boxes().size(), 1u);
    EXPECT_EQ(shown_boxes()[0].title, "Unhandled Error #62");
    EXPECT_EQ(shown_boxes()[0].text, "Line:77\nInput past end of file\nContinue?");
    EXPECT_EQ(shown_boxes()[0].buttons, box_buttons::yes_no);
}

// Without a display no box can be shown: the record on standard error stays, and
// the dialog goes on as after Yes, since nobody answered No.
TEST_F(rt_error_test, without_a_display_the_dialog_continues_as_after_yes) {
    const char* display = std::getenv("DISPLAY");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    std::string saved = display ? display : "";
    setenv("DISPLAY", "", 1);
    // Takes the scripted answers away so that both boxes go the real way; they are put back once
    // the output is captured.
    message_box_set_handler(nullptr);
    testing::internal::CaptureStderr();
    rt_error(53);
    statement_check(65);
    box_answer alert = message_box("x", "Alert", box_buttons::ok, false);
    std::string record = testing::internal::GetCapturedStderr();
    answer_boxes_from_script();
    if (display) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(pending_error, 0u);
    EXPECT_EQ(end_requested.load(), 0);
    EXPECT_EQ(alert, box_answer::ok);
    EXPECT_EQ(record, "--- Unhandled Error #53 ---\nLine:65\nFile not found\nContinue?\n"
                      "--- answered Yes\n--- Alert ---\nx\n--- answered OK\n");
    // The script saw neither box, so the answers did not come from it.
    EXPECT_TRUE(shown_boxes().empty());
}

using rt_error_death_test = rt_error_test;

// Each EXPECT_EXIT runs its statement in a child process, so neither the exit nor the recorded
// error reaches this one, and every case starts with nothing pending.
TEST_F(rt_error_death_test, critical_errors_show_their_box_and_end_with_status_2) {
    EXPECT_EXIT(rt_error(11), testing::ExitedWithCode(2),
                "--- Critical Error ---\nDivision by zero");
    // Titles count from a base: 512 is shown as #12 and 504 as #4, both less 500, while 257 below
    // is #1, less 256. Error 11 shows no number.
    EXPECT_EXIT(rt_error(512), testing::ExitedWithCode(2),
                "--- Critical Error #12 ---\nOut of memory");
    EXPECT_EXIT(rt_error(257), testing::ExitedWithCode(2),
                "--- Critical Error #1 ---\nOut of memory");
    EXPECT_EXIT(rt_error(256), testing::ExitedWithCode(2), "Out of stack space");
}

TEST_F(rt_error_death_test, memory_block_error_ends_after_ok) {
    // Only records the error, so the child process starts with it pending.
    rt_error(300);
    EXPECT_EXIT(
        statement_check(12), testing::ExitedWithCode(2),
        "--- Critical Error #300 ---\nLine:12\nMemory region out of range\n--- answered OK");
}

TEST_F(rt_error_death_test, arithmetic_signal_is_critical_error_11) {
    // The closing $ makes the answer the last output; in the second case it proves that no answer
    // line follows the text.
    EXPECT_EXIT(raise_arithmetic_exception(), testing::ExitedWithCode(2),
                "--- Critical Error ---\nDivision by zero\n--- answered OK\n$");
    // No box can be shown from the handler itself: only the record, then the end.
    EXPECT_EXIT(raise_arithmetic_exception_outside_a_trap(), testing::ExitedWithCode(2),
                "--- Critical Error ---\nDivision by zero\n$");
}

TEST_F(rt_error_death_test, static_pool_without_memory_is_critical_error_504) {
    // The planted failure stays in the child process. The request has to exceed what the pool
    // already holds, or no new memory would be asked for and nothing would fail.
    EXPECT_EXIT(
        {
            memory_fail_after(0);
            static_alloc(2000000);
        },
        testing::ExitedWithCode(2), "--- Critical Error #4 ---\nOut of memory");
}
} // namespace
