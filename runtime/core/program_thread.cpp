// The program thread's checks between statements, and its end: it reports itself
// stopped and waits.
#include "runtime/core/program_thread.h"

#include "runtime/core/error_dialog.h"
#include "runtime/core/flags.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/rt_error.h"
#include "runtime/core/stop_signal.h"

void statement_check(uint32_t line) {
    check_requested.store(0, std::memory_order_relaxed);
    while (pause_requested.load(std::memory_order_relaxed) ||
           stop_requested.load(std::memory_order_relaxed)) {
        if (stop_requested.load(std::memory_order_relaxed)) stop_program_thread();
        host_sleep_ms(10);
    }
    if (pending_error != 0) {
        unhandled_error_dialog(line);
    }
    // Event traps would be dispatched here; this program defines none.
}

void stop_program_thread() {
    report_thread_stopped(1);
    wait_for_stop();
    // The process ends from the update thread; this thread has nothing left to do.
    for (;;) host_sleep_ms(60000);
}
