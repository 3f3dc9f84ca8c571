// The headless harness: runs the real converter on the real program, timer and
// update threads, without a window, in a child process. The test types the answers
// into the key queue, answers the message boxes, and gets back the final screen as
// 25 rows of text, the boxes shown and the exit status.
#pragma once
#include "runtime/program/conversion_options.h"
#include "tests/test_support.h"

#include <deque>
#include <string>
#include <vector>

struct converter_run {
    std::string directory;            // the program's directory for this run (work files land here)
    std::vector<std::string> answers; // typed one after another, each ended by Enter
    std::deque<box_answer> box_answers; // in order; when they run out, OK or No
    bool press_key_at_end = true;       // a key once "Press any key to continue" shows
    int close_after_answers = -1;       // >= 0: the close box after that many answers
    bool close_at_prompt = false;       // the close box a moment after "Press any key to continue"
    std::string close_when_made;        // the close box once this file exists (after the answers)
    void (*child_setup)() = nullptr;    // run in the child before start-up (patched calls, a user)
    bool batch = false; // the converter decides as in a batch run (the boxes stay the test's)
    conversion_options options; // what the command line asks of the scene (--scale ...)
};

struct converter_outcome {
    int status = -1;               // exit status, or -1 when the run did not end normally
    std::vector<std::string> rows; // the 25 rows of the display page
    std::vector<shown_box> boxes;  // every box shown, in order
    bool ended_by_close = false;   // the close box, not the program, asked for the end
    // Measured in the child around the conversion proper, from the Enter of the last
    // answer until " Done ! " shows: its time and the peak resident memory (VmHWM)
    // before and after. -1 when the run did not get that far.
    double conversion_seconds = -1;
    double conversion_user_seconds = -1;   // processor time of the child's threads
    double conversion_system_seconds = -1; // in that span, user and system
    long peak_kb_before = -1;
    long peak_kb_after = -1;
    // Processes the converter had started that were still its children at its end
    // (running, or ended and not waited for); -1 when the run did not report.
    int children_left = -1;
};

converter_outcome run_converter(const converter_run& run);
