// The display's two threads: the update thread's building pass over the display
// page, and the window thread's callbacks that put the newest frame on
// screen as a texture, keep the window at the frame size and change screen modes.
// OpenGL is used on the window thread only. The window draws only when there is
// something to show: a new frame (the update thread wakes it), a request of the
// system (expose, resize), a screen-mode change or the end of a pause.
#include "runtime/screen/display.h"

#include "runtime/frame/flags.h"
#include "runtime/frame/host_threads.h"
#include "runtime/frame/message_box.h"
#include "runtime/frame/wake_counter.h"
#include "runtime/screen/frame_builder.h"
#include "runtime/screen/frame_texture.h"
#include "runtime/screen/glyph_forms.h"
#include "runtime/screen/host_window.h"
#include "runtime/screen/host_window_wake.h"
#include "runtime/screen/text_page.h"
#include "runtime/screen/window_state.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <atomic>
#include <vector>

namespace {
frame_builder builder; // update thread
frame_slots slots;     // both

// Window thread.
window_state window;
GLuint texture = 0;
texture_size texture_sides{0, 0};
uint64_t texture_sequence = 0; // frame last turned into a texture, made or not
std::vector<uint32_t> padding;
bool drawing = false;
bool wake_installed = false;
uint64_t redraws_seen = 0;   // redraws_asked at the last draw
bool window_recheck = false; // a recheck of the window is on the window's timer

// Update thread.
uint64_t frame_asks_seen = 0;
uint64_t frame_announced = 0; // the latest frame the window was woken for

// Raised by the program thread after a key, so that its echo is built at once.
wake_counter frame_asked;
// Increased whenever another thread wants the window redrawn.
std::atomic<uint64_t> redraws_asked{0};
std::atomic<uint64_t> frames_on_screen{0};

// Without a wake event (no second display connection) the window thread looks
// for requests at this interval instead.
constexpr int32_t wake_poll_ms = 8;
// While a resize or a mode change waits for the window manager, the window is
// looked at again at this interval, as a refused resize is only noticed by time.
constexpr int32_t window_recheck_ms = 20;

bool gl_upload(int32_t width, int32_t height, const uint32_t* pixels) {
    // An error left by an earlier call would be taken for this upload's.
    while (glGetError() != GL_NO_ERROR) continue;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return glGetError() == GL_NO_ERROR;
}

int32_t gl_upload_mipmaps(int32_t width, int32_t height, const uint32_t* pixels) {
    return gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                             pixels);
}

const texture_uploads gl_uploads{gl_upload, gl_upload_mipmaps};

// After a failure the frame stays undrawn (the window shows black) until a newer
// frame gets a texture; the failed one is not tried again on every draw.
void make_texture(const frame_slot& frame, uint64_t sequence) {
    texture_sequence = sequence;
    if (texture) glDeleteTextures(1, &texture);
    texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return alert_box("Invalid software_screen_hardware_frame!");
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (upload_frame(gl_uploads, frame.pixels, frame.width, frame.height, padding, texture_sides))
        return;
    glDeleteTextures(1, &texture);
    texture = 0;
    alert_box("Invalid software_screen_hardware_frame!!");
}

void carry_out(window_action action) {
    switch (action) {
    case window_action::none: return;
    case window_action::snap_back:
        host_window_resize(window.frame_width, window.frame_height);
        host_window_post_redisplay();
        return;
    case window_action::enter_full_screen:
        host_window_size_hints(window.frame_width, window.frame_height, false);
        host_window_enter_full_screen();
        return;
    case window_action::leave_full_screen:
        host_window_leave_full_screen();
        host_window_size_hints(window.frame_width, window.frame_height, true);
        host_window_resize(window.frame_width, window.frame_height);
        host_window_post_redisplay();
        return;
    }
}

// An orthographic projection of the client area with y growing downwards.
void set_projection() {
    glViewport(0, 0, window.client_width, window.client_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, window.client_width, window.client_height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    window.projection_stale = false;
}

// Two triangles over (x0, y0)-(x1, y1), with the texture span when one is given.
void draw_rectangle(float x0, float y0, float x1, float y1, const texture_span* span) {
    const GLfloat corners[12] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (span) {
        const GLfloat l = span->left, r = span->right, t = span->top, b = span->bottom;
        const GLfloat coordinates[12] = {l, t, r, t, r, b, l, t, r, b, l, b};
        glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

void draw_frame_layer(const frame_placement& place) {
    if (!texture) return;
    GLint filter = place.smooth ? GL_LINEAR : GL_NEAREST;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    texture_span span = frame_texture_span(window.frame_width, window.frame_height, texture_sides);
    draw_rectangle(float(place.x), float(place.y), float(place.x + place.width),
                   float(place.y + place.height), &span);
    glDisable(GL_TEXTURE_2D);
}

void draw_letterbox_bars(const frame_placement& place) {
    float cw = float(window.client_width), ch = float(window.client_height);
    glColor4f(0, 0, 0, 1);
    if (place.letterbox == 1) {
        draw_rectangle(0, 0, float(place.x), ch, nullptr);
        draw_rectangle(float(place.x + place.width), 0, cw, ch, nullptr);
    } else if (place.letterbox == 2) {
        draw_rectangle(0, 0, cw, float(place.y), nullptr);
        draw_rectangle(0, float(place.y + place.height), cw, ch, nullptr);
    }
}

void draw_layers(const frame_placement& place) {
    if (window.projection_stale) set_projection();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_frame_layer(place);
    draw_letterbox_bars(place);
}

void recheck_window(int) {
    window_recheck = false;
    host_window_post_redisplay();
}

// Draws again later while the window manager has yet to answer.
void arm_window_recheck() {
    if (window_recheck || (!window.resize_pending && window.pending_mode < 0)) return;
    window_recheck = true;
    host_window_timer(window_recheck_ms, recheck_window, 0);
}

// Every call draws: the calls come only when something is to be shown, and an
// expose of the window must be answered with the picture even when nothing is new.
void show_newest_frame() {
    redraws_seen = redraws_asked.load(std::memory_order_acquire);
    bool newer = false;
    int32_t shown = show_newest_slot(slots, newer);
    if (shown < 0) return;
    const frame_slot& frame = slots.slot[shown];
    window.frame_width = frame.width;
    window.frame_height = frame.height;
    carry_out(next_window_action(window, host_clock_ms()));
    uint64_t sequence = sequence_of(frame.tag.load(std::memory_order_relaxed));
    if (sequence != texture_sequence) make_texture(frame, sequence);
    draw_layers(place_frame(window));
    window.resized = false;
    arm_window_recheck();
    // Pause holds the picture: what is drawn is not shown until it is released.
    if (pause_requested.load(std::memory_order_relaxed)) return;
    host_window_swap_buffers();
    frames_on_screen.fetch_add(1, std::memory_order_relaxed);
}

// The wake event's action, on the window thread as the event arrives.
void wake_arrived() {
    host_window_post_redisplay();
}

void poll_for_redraws(int) {
    if (redraws_asked.load(std::memory_order_acquire) != redraws_seen) host_window_post_redisplay();
    host_window_timer(wake_poll_ms, poll_for_redraws, 0);
}

// Before the first frame is picked up, so that any frame finished after it wakes
// the window.
void install_wake() {
    if (wake_installed) return;
    wake_installed = true;
    if (!host_window_wake_install(wake_arrived))
        host_window_timer(wake_poll_ms, poll_for_redraws, 0);
}

// Update thread: wakes the window for a frame it has not been woken for.
void announce_new_frame() {
    uint64_t frame = slots.latest_frame.load(std::memory_order_relaxed);
    if (frame == frame_announced) return;
    frame_announced = frame;
    ask_window_to_redraw();
}
} // namespace

void renderer_init() {
    glyph_forms_init();
}

void update_thread_frame_pass() {
    int32_t asked = auto_display.load(std::memory_order_acquire);
    if (asked != 0) build_frame(builder, slots, *displayed_page());
    announce_new_frame();
    // -1 asks for one more frame. Only a pass that began after -1 was stored has
    // read everything the program wrote before storing it, so only such a pass
    // answers it; a -1 stored meanwhile waits for the next pass.
    if (asked == -1) auto_display.compare_exchange_strong(asked, 0);
    builder.frame_counter.fetch_add(1, std::memory_order_relaxed);
}

void display_frame() {
    // A message box shown while drawing may run the window's callbacks again.
    if (drawing) return;
    drawing = true;
    install_wake();
    show_newest_frame();
    drawing = false;
}

void update_thread_rest(int32_t ms) {
    const uint64_t end = host_clock_ms() + static_cast<uint64_t>(ms);
    for (uint64_t now = host_clock_ms(); now < end; now = host_clock_ms()) {
        uint64_t asked = wake_wait(frame_asked, frame_asks_seen, static_cast<int64_t>(end - now));
        if (asked == frame_asks_seen) continue;
        frame_asks_seen = asked;
        // Not a counted pass: the blink keeps its pace, and -1 is left to the passes.
        if (auto_display.load(std::memory_order_acquire) == 0) continue;
        build_frame(builder, slots, *displayed_page());
        announce_new_frame();
    }
}

void ask_for_frame_soon() {
    wake_raise(frame_asked);
}

void ask_window_to_redraw() {
    redraws_asked.fetch_add(1, std::memory_order_release);
    host_window_wake();
}

void redraw_window() {
    if (window_exists.load()) host_window_post_redisplay();
}

void window_resized(int width, int height) {
    note_client_size(window, width, height);
}

void request_screen_mode() {
    step_screen_mode(window);
    redraw_window();
}

uint64_t frame_passes_counted() {
    return builder.frame_counter.load(std::memory_order_relaxed);
}

uint64_t window_redraws_asked() {
    return redraws_asked.load(std::memory_order_relaxed);
}

uint64_t frames_put_on_screen() {
    return frames_on_screen.load(std::memory_order_relaxed);
}
