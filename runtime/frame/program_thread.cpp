// stop_program_thread: the program thread reports itself stopped and waits.
#include "runtime/frame/program_thread.h"

#include "runtime/frame/flags.h"
#include "runtime/frame/host_threads.h"

void stop_program_thread() {
    threads_stopped.fetch_or(1);
    while (!stop_requested.load(std::memory_order_acquire)) host_sleep_ms(16);
    for (;;) host_sleep_ms(16);
}
