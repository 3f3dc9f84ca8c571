// The shutdown's hand-overs as something a thread can sleep on: the end request that
// starts it, the stop it announces, and the threads reporting themselves stopped. A
// thread with nothing else to do sleeps until its event comes, without polling.
#pragma once
#include <cstdint>

// Sets end_requested and wakes the update thread, which begins the shutdown. The
// program end and No in the error dialog.
void request_end();

// Update thread: returns when an end has been requested through request_end, or
// after `limit_ms` (a flag stored directly is seen at the latest then).
void wait_for_end_request(int64_t limit_ms);

// Sets stop_requested and wakes every thread sleeping in wait_for_stop. Update
// thread, at shutdown.
void announce_stop();

// Returns once the stop has been announced.
void wait_for_stop();

// Adds `bit` to threads_stopped and wakes the shutdown waiting for it.
void report_thread_stopped(uint32_t bit);

// The shutdown: returns once threads_stopped equals `all`.
void wait_for_threads_stopped(uint32_t all);
