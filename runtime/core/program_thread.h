// The program thread's side of the cooperation with the other threads: the check
// between two statements (pause, stop, the pending error's dialog), and the end of the
// thread once the program has stopped: it parks instead of returning, because the
// process ends from the update thread.
#pragma once
#include <cstdint>

// Run after a statement whenever check_requested is set, with the statement's source
// line: honours pause and stop requests and shows the dialog for a pending error.
void statement_check(uint32_t line);

// Marks the program thread stopped and parks it for good; the update thread ends
// the process.
[[noreturn]] void stop_program_thread();
