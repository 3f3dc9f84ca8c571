// The end of the program thread: once the program has stopped, its thread parks
// instead of returning, because the process ends from the update thread.
#pragma once

// Marks the program thread stopped and parks it for good; the update thread ends
// the process.
[[noreturn]] void stop_program_thread();
