// Host process services: the executable's path, the current directory, the process
// ids, the arithmetic-exception handler, the signals that end a run, floating-point
// precision and ending the process.
#pragma once
#include <cstdint>
#include <string>

// Full path of the running executable; empty when the system cannot tell.
std::string host_executable_path();

// The directory part of an executable path: everything before its last "/".
// A path without "/" is returned whole (the change of directory then fails).
std::string executable_directory(const std::string& path);

// Changes the current directory; false when the system refused.
bool host_change_directory(const std::string& path);

// This process's id, and whether a process of the id `id` is alive (one of another
// user's counts as alive).
int64_t host_process_id();
bool host_process_exists(int64_t id);

// Whether standard error is a terminal, where a user reads what the program says
// there (a shell), rather than a log nobody watches (a desktop launcher).
bool host_error_output_is_terminal();

// Runs `procedure` on the calling thread. Should an arithmetic exception (an integer
// division by zero) strike this thread inside it, the signal handler does nothing
// but jump back here, and `on_exception` then runs outside signal context, where
// showing a box is safe; it is meant to end the process. An arithmetic exception on
// any other thread writes a fixed record to standard error and ends with status 2.
void host_run_trapping_arithmetic(void (*procedure)(), void (*on_exception)());

// Puts the calling thread's x87 unit in 64-bit-mantissa (extended) precision.
void host_set_extended_precision();

// Ends the process at once with `status`: every thread stops, no exit handlers run.
// Standard output and error are flushed first.
[[noreturn]] void host_process_end(int status);

// `flush` runs just before the process ends by host_process_end, so that bytes a
// higher floor keeps in memory reach their files on every way out.
void host_set_exit_flush(void (*flush)());

// Test seam: `observer` runs with the status just before the process ends (the
// headless harness reports the final screen from there).
void host_set_end_observer(void (*observer)(int status));

// Work that must happen on every end through host_process_end, whichever thread ends
// the process (batch mode removes its work directory here). Null for none.
void host_set_end_cleanup(void (*cleanup)());

// From now on `cleanup`, which must be safe inside a signal handler, runs when SIGINT,
// SIGTERM, SIGHUP, SIGQUIT or SIGPIPE arrives, and the signal then still ends the
// process, as by default; one that the process was started with ignored stays ignored.
void host_on_ending_signals(void (*cleanup)());

// The last words before the process ends through host_process_end with `status`,
// after the clean-up (batch mode's closing line on standard error). Null for none.
void host_set_end_report(void (*report)(int status));
