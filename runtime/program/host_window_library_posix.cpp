// The program's side of window_library.h: quillform-window.so loaded with dlopen the
// first time a host function of the display is called, from the directory the build
// installs it in relative to the program's (a build tree keeps it beside the
// program), and every host function of the display's headers passed on to it. A
// library that cannot be loaded reads as a display that cannot be reached: the window
// says why it cannot open, a box is not shown, the lock keys read as off. A batch run
// so never maps Xlib, GLX, FreeGLUT, GLEW and OpenGL: linked in, their relocation took
// 6.9M of a one-triangle conversion's 7.4M instructions, 1.2 ms of its 4.0 ms
// (callgrind; tests/bench/startup_bench.sh).
#include "runtime/program/window_library.h"

#include "runtime/core/host_process.h"
#include "runtime/core/message_box.h"
#include "runtime/core/rt_error.h"
#include "runtime/program/host_display.h"
#include "runtime/screen/host_keyboard.h"
#include "runtime/screen/host_window_wake.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {
const window_library_imports imports = {
    window_library_version, character_key_event,  special_key_event,
    recovered_key_event,    report_start_failure, host_process_end,
};

struct loaded_library {
    const window_library_exports* exports = nullptr;
    std::string problem; // why it is not loaded
};

// The installed library, else the one built beside the program.
std::string library_path() {
    std::string directory = executable_directory(host_executable_path());
    std::string installed =
        directory + "/" QF_WINDOW_LIBRARY_FROM_BINDIR "/" + std::string(window_library_name);
    struct stat info;
    if (stat(installed.c_str(), &info) == 0) return installed;
    return directory + "/" + window_library_name;
}

loaded_library load() {
    std::string path = library_path();
    // Every symbol bound now: a library that lacks one fails here, not in the middle
    // of drawing.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return {nullptr, "cannot load the display's library " + path + ": " +
                             (reason ? reason : "unknown reason")};
    }
    using entry_type = const window_library_exports* (*)(const window_library_imports*);
    auto entry = reinterpret_cast<entry_type>(dlsym(handle, window_library_entry));
    const window_library_exports* exports = entry ? entry(&imports) : nullptr;
    if (!exports || exports->version != window_library_version)
        return {nullptr, "the display's library " + path + " belongs to another build"};
    return {exports, ""};
}

// Loaded once, by whichever thread asks first.
const loaded_library& library() {
    static const loaded_library loaded = load();
    return loaded;
}

const window_library_exports* display() {
    return library().exports;
}

// The window's functions are only called once the window is open, which needed the
// library: should one come before, the start ends as a window that cannot open.
const window_library_exports& window() {
    if (const window_library_exports* exports = display()) return *exports;
    std::string problem = library().problem;
    report_start_failure("quillform: " + problem, problem, false);
    host_process_end(start_failure_exit_status);
}

bool upload_level(int32_t width, int32_t height, const uint32_t* pixels) {
    return window().uploads->upload(width, height, pixels);
}

int32_t upload_mipmaps(int32_t width, int32_t height, const uint32_t* pixels) {
    return window().uploads->upload_mipmaps(width, height, pixels);
}
} // namespace

// ---- host_display.h

void host_display_allow_threads() {
    if (const window_library_exports* exports = display()) exports->display_allow_threads();
}

std::string host_display_problem() {
    if (const window_library_exports* exports = display()) return exports->display_problem();
    return library().problem + "; quillform --batch converts without a display";
}

// ---- host_keys.h and message_box.h

host_key_states host_read_key_states() {
    const window_library_exports* exports = display();
    return exports ? exports->read_key_states() : host_key_states{};
}

bool show_message_window(std::string_view text, std::string_view title, box_buttons buttons,
                         bool system_modal, unsigned long owner, box_answer& answer) {
    const window_library_exports* exports = display();
    return exports &&
           exports->show_message_window(text, title, buttons, system_modal, owner, answer);
}

// ---- host_window.h

void host_window_open(int argc, char** argv, int32_t width, int32_t height, const char* title) {
    window().window_open(argc, argv, width, height, title);
}

const char* host_window_load_gl_extensions() {
    return window().window_load_gl_extensions();
}

bool host_window_has_framebuffer_objects() {
    return window().window_has_framebuffer_objects();
}

void host_window_set_hooks(const host_window_hooks& hooks) {
    window().window_set_hooks(hooks);
}

void host_window_run() {
    window().window_run();
    __builtin_unreachable(); // the library's event loop never returns
}

unsigned long host_window_id() {
    return window().window_id();
}

void host_window_size_hints(int32_t width, int32_t height, bool fixed) {
    window().window_size_hints(width, height, fixed);
}

void host_window_resize(int32_t width, int32_t height) {
    window().window_resize(width, height);
}

void host_window_enter_full_screen() {
    window().window_enter_full_screen();
}

void host_window_leave_full_screen() {
    window().window_leave_full_screen();
}

void host_window_post_redisplay() {
    window().window_post_redisplay();
}

void host_window_swap_buffers() {
    window().window_swap_buffers();
}

void host_window_timer(int32_t ms, void (*tick)(int value), int value) {
    window().window_timer(ms, tick, value);
}

// ---- host_window_wake.h: from any thread, so never the end of the start

bool host_window_wake_install(void (*on_wake)()) {
    const window_library_exports* exports = display();
    return exports && exports->window_wake_install(on_wake);
}

void host_window_wake() {
    if (const window_library_exports* exports = display()) exports->window_wake();
}

// ---- host_keyboard.h and host_frame_drawing.h

void host_keyboard_attach() {
    window().keyboard_attach();
}

host_texture host_texture_new() {
    return window().texture_new();
}

void host_texture_delete(host_texture texture) {
    window().texture_delete(texture);
}

const texture_uploads host_texture_uploads{upload_level, upload_mipmaps};

void host_draw_begin(int32_t client_width, int32_t client_height, bool new_size) {
    window().draw_begin(client_width, client_height, new_size);
}

void host_draw_texture(host_texture texture, float x0, float y0, float x1, float y1,
                       const texture_span& span, bool smooth) {
    window().draw_texture(texture, x0, y0, x1, y1, span, smooth);
}

void host_draw_black(float x0, float y0, float x1, float y1) {
    window().draw_black(x0, y0, x1, y1);
}
