// Process start-up and the four threads: the window thread (the caller), the
// program thread running `program`, the timer thread and the update thread, which
// also carries out the orderly shutdown that ends the process.
#pragma once
#include <cstdint>
#include <string>

// Start-up, the other three threads, the window and its event loop. Never returns:
// the process ends from the update thread (or on a critical error).
[[noreturn]] void runtime_main(int argc, char** argv, void (*program)());

// Start-up without a window: the runtime and the program, timer and update threads
// run as in the program and the caller stands in for the window thread (feeding the
// key queue). Returns once the threads run. Test seam: the headless harness's.
void runtime_start_headless(int argc, char** argv, void (*program)());

// Start-up for a run without a display: the same runtime and program, timer and
// update threads, but no change of directory (names are relative to the directory
// the run was started from), no keyboard state read from the display server, no
// glyphs and no frames. Returns once the threads run; the process ends from the
// update thread (or on a critical error).
void runtime_start_batch(int argc, char** argv, void (*program)());

// Test seam: the arguments after the program's own name, joined by single blanks
// (what the end-to-end tests' probe program is asked to do).
const std::string& command_line_text();

// The window (window.cpp): the window, its callbacks and the keyboard, then the
// event loop. Never returns.
[[noreturn]] void run_window(int argc, char** argv);
