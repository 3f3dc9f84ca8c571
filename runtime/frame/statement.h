// The program thread's side of the cooperation: the check between statements and
// the parking of the thread when the program stops.
#pragma once
#include <cstdint>

// Run after a statement whenever check_requested is set, with the statement's source
// line: honours pause and stop requests and shows the dialog for a pending error.
void statement_check(uint32_t line);
