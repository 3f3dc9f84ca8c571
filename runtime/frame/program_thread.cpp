// stop_program_thread: the program thread reports itself stopped and waits.
#include "runtime/frame/program_thread.h"

#include "runtime/frame/host_threads.h"
#include "runtime/frame/stop_signal.h"

void stop_program_thread() {
    report_thread_stopped(1);
    wait_for_stop();
    // The process ends from the update thread; this thread has nothing left to do.
    for (;;) host_sleep_ms(60000);
}
