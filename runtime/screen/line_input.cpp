// The line input statement around the line editor: frames while typing, the read
// page, the key polling and the last frame after the line.
#include "runtime/screen/line_input.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/flags.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/rt_error.h"
#include "runtime/screen/display.h"
#include "runtime/screen/key_queue.h"
#include "runtime/screen/line_editor.h"
#include "runtime/screen/text_page.h"
#include "runtime/screen/typed_ahead.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/type_words.h"

#include <vector>

namespace {
std::vector<input_target> input_targets; // target n at index n - 1

bool targets_usable(int32_t count) {
    if (count < 1 || static_cast<size_t>(count) > input_targets.size()) return false;
    for (int32_t i = 0; i < count; ++i) {
        const input_target& target = input_targets[static_cast<size_t>(i)];
        if (!target.variable || !is_known_target_type(target.type_word)) return false;
    }
    return true;
}

// A stop that was not announced to the key queue is still seen within this time.
constexpr int64_t key_wait_limit_ms = 100;

// Takes keys until Enter: first those of an answer typed ahead, then the queue's,
// sleeping while none waits. After each key the frame is asked for at once, so that
// its echo is on screen without waiting for the next pass. False when the program
// is being stopped.
bool read_keys(line_editor& editor, int32_t mark) {
    // A name from the command line is one field as it stands: commas and quotes are
    // its own characters, as in whole-line mode (for a text target; a number has no
    // such mode).
    if (start_typed_answer() && (editor.targets[0].type_word & type_text)) editor.whole_line = true;
    for (;;) {
        uint64_t arrivals = key_arrivals(); // before the look, so no key slips by
        std::optional<key_entry> key = take_typed_key();
        if (!key) key = take_key_entry();
        if (stop_requested.load(std::memory_order_acquire)) return false;
        bool taken = key.has_value();
        bool enter = taken && editor_key(editor, *key);
        temp_cleanup(mark, 0);
        if (taken) ask_for_frame_soon();
        if (enter) return true;
        if (!taken) wait_for_key_arrival(arrivals, key_wait_limit_ms);
    }
}

// One last frame shows the finished line; the frame builder answers -1 with 0.
void wait_for_last_frame() {
    auto_display.store(-1);
    while (auto_display.load() != 0 && !stop_requested.load(std::memory_order_acquire))
        host_sleep_ms(1);
}
} // namespace

void set_input_target(int32_t index, void* variable, uint32_t type_word) {
    if (index < 1) return;
    if (input_targets.size() < static_cast<size_t>(index))
        input_targets.resize(static_cast<size_t>(index));
    input_targets[static_cast<size_t>(index - 1)] = {variable, type_word};
}

void line_input(int32_t target_count, bool new_line_after) {
    if (pending_error) return;
    if (!targets_usable(target_count)) {
        rt_error(error_illegal_function_call);
        return;
    }
    int32_t saved_auto_display = auto_display.exchange(1);
    int32_t saved_read_page = current_read_page();
    select_read_page(current_write_page());
    line_editor editor;
    int32_t mark = temp_mark();
    editor_start(editor, {input_targets.begin(), input_targets.begin() + target_count});
    if (!read_keys(editor, mark)) return; // the program stops; nothing more to show
    editor_finish(editor, new_line_after);
    if (saved_auto_display == 0) wait_for_last_frame();
    select_read_page(saved_read_page);
}
