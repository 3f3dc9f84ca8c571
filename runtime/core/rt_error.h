// Numbered runtime errors: the pending error of the running statement, the message
// table, the texts of the unhandled-error dialog and the critical errors that end the
// process.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The current runtime error number, 0 = none. Program thread only.
extern uint32_t pending_error;

// Records error `number` and returns the number pending afterwards. The first error
// of a statement wins; numbers below 1 become 5. A critical number shows its box and
// ends the process with status 2 from whatever thread raised it.
int32_t rt_error(int32_t number);

// As rt_error, for an error that concerns the file `name` (code page 437) although no
// file operation raised it: a name refused before it is opened, a bad record in a
// model being read.
int32_t rt_error_on_file(int32_t number, std::string_view name);

// The file that the pending error concerns, as the program named it (code page 437),
// or empty when it concerns none. Program thread only.
const std::string& pending_error_file();

// Where rt_error learns which file an error concerns: the file layer answers with the
// file its running operation works on, or empty. Set once at start-up.
void set_error_file_source(std::string (*source)());

// An error that reached a box: its number, the box's message and the file it
// concerns (code page 437; empty when none).
struct shown_error {
    int32_t number = 0; // 0: no error was shown
    std::string message;
    std::string file;
};

// The first and the latest error shown in a box, for a report at the end of a run.
// Any thread.
shown_error first_shown_error();
shown_error latest_shown_error();

// Records an error about to be shown in a box (the dialog and the critical errors).
void note_shown_error(int32_t number, std::string_view message, std::string_view file);

// Whether any error shown in a box so far concerned the file `name` (code page 437).
bool error_shown_on_file(std::string_view name);

bool is_critical_error(int32_t number);

// Errors 300-313, about memory blocks, which the dialog reports without a choice.
bool is_memory_block_error(uint32_t number);

// The message of an error number; "Unprintable error" when it has none.
const char* error_message(int32_t number);

// Title and text of the unhandled-error dialog for `number` raised at `line`.
std::string error_dialog_title(uint32_t number);
std::string error_dialog_text(uint32_t number, uint32_t line);

// Exit status of every ending that reports a failure: critical errors and No.
constexpr int failure_exit_status = 2;

// Exit status of a start that could not reach the program: no display or display mode
// for the window, no thread.
constexpr int start_failure_exit_status = 1;
