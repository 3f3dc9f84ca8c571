// The dialog for a runtime error nothing handled: it names the error and the line
// and lets the user go on with the next statement or stop the program.
#pragma once
#include <cstdint>

// Shows the dialog for pending_error raised at source line `line`. Returns only when
// the user chose to continue (pending_error is then 0); otherwise the program thread
// stops for good.
void unhandled_error_dialog(uint32_t line);
