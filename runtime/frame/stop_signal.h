// The stop request as something a thread can sleep on: the shutdown announces it,
// and a thread with nothing else to do sleeps until then without polling.
#pragma once

// Sets stop_requested and wakes every thread sleeping in wait_for_stop. Update
// thread, at shutdown.
void announce_stop();

// Returns once the stop has been announced.
void wait_for_stop();
