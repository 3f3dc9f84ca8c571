// statement_check: pause, stop and the pending error, between two statements.
#include "runtime/frame/statement.h"

#include "runtime/frame/error_dialog.h"
#include "runtime/frame/flags.h"
#include "runtime/frame/host_threads.h"
#include "runtime/frame/program_thread.h"
#include "runtime/frame/rt_error.h"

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
