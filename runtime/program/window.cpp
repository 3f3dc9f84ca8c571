// The window of 640x400 titled "Untitled": opened on the window thread after the
// other threads started, with the display's callbacks, the keyboard and a close box
// that only asks the program to end; then the event loop.
#include "runtime/core/flags.h"
#include "runtime/core/message_box.h"
#include "runtime/program/startup.h"
#include "runtime/screen/display.h"
#include "runtime/screen/host_keyboard.h"
#include "runtime/screen/host_window.h"

namespace {
constexpr int window_width = 640;
constexpr int window_height = 400;

// Runs inside the host's event handling: it may only touch atomics.
void window_close_requested() {
    close_requested.fetch_or(1);
}
} // namespace

void run_window(int argc, char** argv) {
    host_window_open(argc, argv, window_width, window_height, "Untitled");
    // No sizing border: the window manager is asked for one size only. One that
    // ignores this is answered by the display's snap-back to the frame size.
    host_window_size_hints(window_width, window_height, true);
    host_keyboard_attach();
    message_box_set_owner(host_window_id());
    window_exists.store(true);
    if (const char* failure = host_window_load_gl_extensions()) alert_box(failure);
    if (host_window_has_framebuffer_objects()) fbo_supported.store(true);
    host_window_set_hooks({display_frame, window_resized, window_close_requested});
    host_window_run();
}
