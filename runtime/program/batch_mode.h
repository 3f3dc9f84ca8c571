// Batch mode: the program runs on the same runtime and threads without a window or
// any connection to a display. Its screen lines go to standard output (none when
// quiet), its boxes and its notes of what it did not use to standard error (boxes
// answered No, or Yes when asked to keep going), its work files to a
// private directory that is removed on every way out, its output file is written
// aside and put in place only when complete, and it ends without waiting for a key.
// A failed run ends with one line on standard error that names the file and the
// error.
#pragma once
#include "runtime/program/command_line.h"

#include <string>
#include <vector>

// The exit status of a run that answered a box Yes (--keep-going) and went on to its
// end: it did not fail outright, but it did not do all it was asked either.
constexpr int answered_boxes_exit_status = 3;

struct batch_run {
    command_line_request request;        // kind batch, with its three answers
    void (*program)() = nullptr;         // the program thread's procedure
    std::vector<std::string> work_files; // names the program may leave in its work directory
};

// Starts the run and waits for its end, which comes from another thread. Exit
// status 2 without starting when no work directory can be made.
[[noreturn]] void run_batch(int argc, char** argv, const batch_run& run);

// A screen row as the line of standard output that stands for it: UTF-8, then "\n".
std::string batch_output_line(std::string_view row);

// Whether the process converts in a batch run, which nobody watches: the program may
// then leave out what only a watched run needs. Set by run_batch before the program
// thread starts (a test's headless run may set it the same way); read by that thread.
void set_batch_run(bool batch);
bool in_batch_run();

// A line for scripts in the form of other command-line tools: "quillform: FILE:
// MESSAGE", or "quillform: MESSAGE" without a file, then "\n". UTF-8 in and out.
std::string script_line(std::string_view file, std::string_view message);

// A note of something the run did not use (a library not read, a texture not found
// or not read): in a batch run, its script_line on standard error, where a script
// that sends standard output away still sees it; nothing in the window, whose screen
// shows it. `file` names the model, both are UTF-8. Program thread.
void report_unused(std::string_view file, std::string_view message);
