// The program end. The screen above the bottom row keeps the converter's last
// output; keys typed during the conversion do not count as the key press.
#include "runtime/program/program_end.h"

#include "runtime/core/flags.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/stop_signal.h"
#include "runtime/files/file_channels.h"
#include "runtime/screen/key_queue.h"
#include "runtime/screen/text_page.h"
#include "runtime/strings/rt_string.h"

namespace {
bool end_key_wait = true;

// Takes one waiting key; true when there was one.
bool key_taken() {
    return take_key_entry().has_value();
}
} // namespace

void set_end_key_wait(bool wait) {
    end_key_wait = wait;
}

void program_end() {
    close_file(0, false);
    if (!end_key_wait) {
        request_end();
        stop_program_thread();
    }
    // This program never handles the close box itself, so there is nothing to undo.
    select_write_page(current_display_page());
    set_view_rows(page_rows(), page_rows(), true);
    print_text(empty_string, true);
    print_text(literal("Press any key to continue"), false);
    while (key_taken()) host_sleep_ms(0);
    auto_display.store(1, std::memory_order_relaxed);
    do {
        host_sleep_ms(100);
        if (stop_requested.load(std::memory_order_acquire)) stop_program_thread();
    } while (!key_taken());
    request_end();
    stop_program_thread();
}
