// Numbered runtime errors: the pending error of the running statement, the message
// table, the texts of the unhandled-error dialog and the critical errors that end the
// process.
#pragma once
#include <cstdint>
#include <string>

// The current runtime error number, 0 = none. Program thread only.
extern uint32_t pending_error;

// Records error `number` and returns the number pending afterwards. The first error
// of a statement wins; numbers below 1 become 5. A critical number shows its box and
// ends the process with status 2 from whatever thread raised it.
int32_t rt_error(int32_t number);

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
