// statement_check and stop_program_thread.
#include "runtime/frame/statement.h"

#include "runtime/frame/flags.h"
#include "runtime/frame/host_threads.h"
#include "runtime/frame/rt_error.h"

void statement_check(uint32_t line) {
    check_requested.store(0, std::memory_order_relaxed);
    while (pause_requested.load(std::memory_order_relaxed) ||
           stop_requested.load(std::memory_order_relaxed)) {
        if (stop_requested.load(std::memory_order_relaxed)) stop_program_thread();
        host_sleep_ms(10);
    }
    if (pending_error != 0) {
        error_line = line;
        unhandled_error_dialog();
    }
    // Event traps would be dispatched here; this program defines none.
}

void stop_program_thread() {
    threads_stopped.fetch_or(1);
    while (!stop_requested.load(std::memory_order_acquire)) host_sleep_ms(16);
    for (;;) host_sleep_ms(16);
}
