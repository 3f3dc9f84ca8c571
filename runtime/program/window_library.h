// The window's library: the host code that talks to the display (Xlib, GLX, FreeGLUT,
// GLEW, OpenGL) is built into a library of its own, quillform-window.so, which the
// program loads the first time it needs the display: for the window, a message box on
// screen, or the keyboard's lock keys. A batch run never needs it, and so starts
// without mapping and linking the dozen libraries of the display, which were most of
// the start of a small conversion (a one-triangle model: 6.9M of 7.4M instructions,
// 1.2 ms of the 4.0 ms the run took; tests/bench/floor_bench.sh).
//
// This header is the one table both sides share. The program calls the library's
// entry with what the library calls back, and gets every host function of the
// display's headers (host_window.h, host_frame_drawing.h, host_keyboard.h,
// host_window_wake.h, host_keys.h, host_display.h, show_message_window) in return.
#pragma once
#include "runtime/core/host_keys.h"
#include "runtime/core/message_box.h"
#include "runtime/screen/frame_texture.h"
#include "runtime/screen/host_frame_drawing.h"
#include "runtime/screen/host_window.h"
#include "runtime/screen/keyboard.h"

#include <cstdint>
#include <string>
#include <string_view>

// Raised whenever the table changes, so that a library of another build is refused.
constexpr int32_t window_library_version = 1;

// The library's file name and its entry's name.
constexpr const char* window_library_name = "quillform-window.so";
constexpr const char* window_library_entry = "quillform_window_library";

// What the library calls in the program.
struct window_library_imports {
    int32_t version;
    void (*character_key_event)(unsigned char character, int modifiers, bool press);
    void (*special_key_event)(special_key key, int modifiers, bool press);
    void (*recovered_key_event)(int keycode, int32_t code, bool press);
    void (*report_start_failure)(std::string_view line, std::string_view problem, bool with_box);
    void (*process_end)(int status); // never returns
};

// What the program calls in the library: the host functions, by their names.
struct window_library_exports {
    int32_t version;
    // host_display.h
    void (*display_allow_threads)();
    std::string (*display_problem)();
    // host_keys.h
    host_key_states (*read_key_states)();
    // message_box.h
    bool (*show_message_window)(std::string_view text, std::string_view title, box_buttons buttons,
                                bool system_modal, unsigned long owner, box_answer& answer);
    // host_window.h
    void (*window_open)(int argc, char** argv, int32_t width, int32_t height, const char* title);
    const char* (*window_load_gl_extensions)();
    bool (*window_has_framebuffer_objects)();
    void (*window_set_hooks)(const host_window_hooks& hooks);
    void (*window_run)(); // never returns
    unsigned long (*window_id)();
    void (*window_size_hints)(int32_t width, int32_t height, bool fixed);
    void (*window_resize)(int32_t width, int32_t height);
    void (*window_enter_full_screen)();
    void (*window_leave_full_screen)();
    void (*window_post_redisplay)();
    void (*window_swap_buffers)();
    void (*window_timer)(int32_t ms, void (*tick)(int value), int value);
    // host_window_wake.h
    bool (*window_wake_install)(void (*on_wake)());
    void (*window_wake)();
    // host_keyboard.h
    void (*keyboard_attach)();
    // host_frame_drawing.h
    host_texture (*texture_new)();
    void (*texture_delete)(host_texture texture);
    const texture_uploads* uploads;
    void (*draw_begin)(int32_t client_width, int32_t client_height, bool new_size);
    void (*draw_texture)(host_texture texture, float x0, float y0, float x1, float y1,
                         const texture_span& span, bool smooth);
    void (*draw_black)(float x0, float y0, float x1, float y1);
};

// The library's entry: keeps `imports` and returns its table (of window_library_version).
extern "C" const window_library_exports*
quillform_window_library(const window_library_imports* imports);
