// The unhandled-error dialog: Yes clears the error, No ends the run with a failure
// status, and an error in a memory block offers no choice at all.
#include "runtime/core/error_dialog.h"

#include "runtime/core/flags.h"
#include "runtime/core/host_process.h"
#include "runtime/core/message_box.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/rt_error.h"
#include "runtime/core/stop_signal.h"

#include <string>

void unhandled_error_dialog(uint32_t line) {
    std::string title = error_dialog_title(pending_error);
    std::string text = error_dialog_text(pending_error, line);
    note_shown_error(static_cast<int32_t>(pending_error),
                     error_message(static_cast<int32_t>(pending_error)), pending_error_file());
    if (is_memory_block_error(pending_error)) {
        message_box(text, title, box_buttons::ok, false);
        host_process_end(failure_exit_status);
    }
    box_answer answer = message_box(text, title, box_buttons::yes_no, true);
    if (answer == box_answer::yes) {
        pending_error = 0;
        return;
    }
    // No ends the run; it ended in failure, which the shutdown's status reports.
    exit_code.store(failure_exit_status, std::memory_order_relaxed);
    request_end();
    stop_program_thread();
}
