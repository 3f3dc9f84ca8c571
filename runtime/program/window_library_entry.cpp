// The window library's side of window_library.h: its entry, which hands the program
// the display's host functions, and the few functions of the program that the host
// files call, here as calls through what the program gave the entry. Built into
// quillform-window.so only, with the host files of the display.
#include "runtime/program/window_library.h"

#include "runtime/core/host_process.h"
#include "runtime/program/host_display.h"
#include "runtime/screen/host_keyboard.h"
#include "runtime/screen/host_window_wake.h"

namespace {
const window_library_imports* program = nullptr;

const window_library_exports exports = {
    window_library_version,
    host_display_allow_threads,
    host_display_problem,
    host_read_key_states,
    show_message_window,
    host_window_open,
    host_window_load_gl_extensions,
    host_window_has_framebuffer_objects,
    host_window_set_hooks,
    host_window_run,
    host_window_id,
    host_window_size_hints,
    host_window_resize,
    host_window_enter_full_screen,
    host_window_leave_full_screen,
    host_window_post_redisplay,
    host_window_swap_buffers,
    host_window_timer,
    host_window_wake_install,
    host_window_wake,
    host_keyboard_attach,
    host_texture_new,
    host_texture_delete,
    &host_texture_uploads,
    host_draw_begin,
    host_draw_texture,
    host_draw_black,
};
} // namespace

extern "C" [[gnu::visibility("default")]] const window_library_exports*
quillform_window_library(const window_library_imports* imports) {
    if (!imports || imports->version != window_library_version) return nullptr;
    program = imports;
    return &exports;
}

// ---- What the host files call in the program

void character_key_event(unsigned char character, int modifiers, bool press) {
    program->character_key_event(character, modifiers, press);
}

void special_key_event(special_key key, int modifiers, bool press) {
    program->special_key_event(key, modifiers, press);
}

void recovered_key_event(int keycode, int32_t code, bool press) {
    program->recovered_key_event(keycode, code, press);
}

void report_start_failure(std::string_view line, std::string_view problem, bool with_box) {
    program->report_start_failure(line, problem, with_box);
}

void host_process_end(int status) {
    program->process_end(status);
    __builtin_unreachable();
}
