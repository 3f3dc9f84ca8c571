// The window thread's start-up and the program, timer and update threads.
#include "runtime/program/startup.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/flags.h"
#include "runtime/core/host_process.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/message_box.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/rt_error.h"
#include "runtime/core/static_pool.h"
#include "runtime/core/stop_signal.h"
#include "runtime/core/time_of_day.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/host_files.h"
#include "runtime/screen/display.h"
#include "runtime/screen/key_queue.h"
#include "runtime/screen/keyboard.h"
#include "runtime/screen/text_page.h"
#include "runtime/strings/rt_string.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {
void (*program_procedure)() = nullptr;
bool without_display = false; // batch mode: nothing may ask the display server
std::string command_line;
int environment_count = 0;

// Time-of-day base: the tick counter and local time of day at the same instant. The
// update thread keeps the emulated time of day from it; this program never reads
// the clock services that use it.
time_of_day_base time_base;
std::atomic<int64_t> time_of_day{0};

void fix_time_base() {
    time_base = read_time_of_day_base();
    time_of_day.store(time_of_day_ms(time_base, time_base.clock_ns), std::memory_order_relaxed);
}

void refresh_time_of_day() {
    time_of_day.store(time_of_day_ms(time_base, host_clock_ns()), std::memory_order_relaxed);
}

// Runs on the program thread after the fault, no longer inside the signal handler.
void on_arithmetic_exception() {
    rt_error(error_division_by_zero);
}

void program_thread() {
    host_set_extended_precision();
    host_run_trapping_arithmetic(program_procedure, on_arithmetic_exception);
    stop_program_thread();
}

void timer_thread() {
    // The program defines no event timers: this thread never has anything to stop. It
    // counts as stopped from the start, so that the shutdown does not wait for it to
    // wake, and only sleeps until the stop.
    report_thread_stopped(2);
    wait_for_stop();
}

[[noreturn]] void shutdown() {
    announce_stop();
    check_requested.store(1, std::memory_order_relaxed);
    wake_key_reader(); // a line editor waiting for a key sees the stop at once
    wait_for_threads_stopped(3);
    close_all_channels();
    host_process_end(exit_code.load(std::memory_order_relaxed));
}

// No frames are built without a display, but the line editor still waits for the
// last frame of its line to be answered.
void answer_last_frame_request() {
    int32_t asked = -1;
    auto_display.compare_exchange_strong(asked, 0);
}

void update_thread() {
    bool frame_pass = false;
    for (;;) {
        if (close_requested.load(std::memory_order_relaxed)) break;
        refresh_time_of_day();
        // One rest for the pass's 15 + 1 ms: no retrace flags to raise in between.
        // Without a display there are no frames to build in it, and the end of the
        // run is taken up the moment it is asked for.
        if (without_display)
            wait_for_end_request(16);
        else
            update_thread_rest(16);
        if (end_requested.load(std::memory_order_relaxed)) break;
        frame_pass = !frame_pass;
        if (without_display)
            answer_last_frame_request();
        else if (frame_pass)
            update_thread_frame_pass();
        else
            poll_lock_keys();
    }
    shutdown();
}

void start_thread(void (*procedure)()) {
    // Without its threads the program cannot run at all.
    if (!host_start_thread(procedure)) {
        report_start_failure("quillform: cannot start a thread", "no thread could be started",
                             !without_display);
        host_process_end(start_failure_exit_status);
    }
}

// The window thread's start-up before the window: everything the other three threads
// may touch is ready before the first of them starts.
void start_runtime(int argc, char** argv, void (*program)()) {
    program_procedure = program;
    // Relative names (the typed ones and the work files) resolve against the
    // executable's directory, wherever the program was started from, as long as the
    // user may write there; an installed copy (/usr/bin) stays in the directory it
    // was started from, where a launcher starts it in the home directory.
    if (!without_display) {
        std::string directory = executable_directory(host_executable_path());
        if (os_may_create_in(os_current_directory, directory)) host_change_directory(directory);
    }
    set_error_file_source(file_in_hand_name);
    for (char** entry = environ; entry && *entry; ++entry) ++environment_count;
    static_pool_init();
    string_pool_init();
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command_line += ' ';
        command_line += argv[i];
    }
    fix_time_base();
    if (!without_display) {
        keyboard_initial_state();
        renderer_init();
    }
    screen_setup();
    start_thread(program_thread);
    start_thread(timer_thread);
    start_thread(update_thread);
}
} // namespace

void runtime_main(int argc, char** argv, void (*program)()) {
    start_runtime(argc, argv, program);
    run_window(argc, argv);
}

void runtime_start_headless(int argc, char** argv, void (*program)()) {
    start_runtime(argc, argv, program);
}

void runtime_start_batch(int argc, char** argv, void (*program)()) {
    without_display = true;
    start_runtime(argc, argv, program);
}

const std::string& command_line_text() {
    return command_line;
}
