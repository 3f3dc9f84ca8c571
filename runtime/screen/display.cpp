// The display's two threads: the update thread's building pass over the display
// page, and the window thread's callbacks that put the newest frame on
// screen as a texture, keep the window at the frame size and change screen modes.
// OpenGL is used on the window thread only.
#include "runtime/screen/display.h"

#include "runtime/frame/flags.h"
#include "runtime/frame/host_threads.h"
#include "runtime/frame/message_box.h"
#include "runtime/screen/frame_builder.h"
#include "runtime/screen/frame_texture.h"
#include "runtime/screen/glyph_forms.h"
#include "runtime/screen/host_window.h"
#include "runtime/screen/text_page.h"
#include "runtime/screen/window_state.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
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
uint64_t drawn_pass = 0;       // latest finished building pass at the last draw
std::vector<uint32_t> padding;
bool drawing = false;

std::atomic<uint64_t> frames_on_screen{0};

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

void show_newest_frame() {
    bool newer = false;
    int32_t shown = show_newest_slot(slots, newer);
    if (shown < 0) return;
    uint64_t pass = slots.latest_pass.load(std::memory_order_acquire);
    if (pass == drawn_pass && !newer && window.pending_mode < 0 && !window.resized) return;
    const frame_slot& frame = slots.slot[shown];
    window.frame_width = frame.width;
    window.frame_height = frame.height;
    carry_out(next_window_action(window, host_clock_ms()));
    uint64_t sequence = sequence_of(frame.tag.load(std::memory_order_relaxed));
    if (sequence != texture_sequence) make_texture(frame, sequence);
    draw_layers(place_frame(window));
    window.resized = false;
    drawn_pass = pass;
    // Pause holds the picture: what is drawn is not shown until it is released.
    if (pause_requested.load(std::memory_order_relaxed)) return;
    host_window_swap_buffers();
    frames_on_screen.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

void renderer_init() {
    glyph_forms_init();
}

void update_thread_frame_pass() {
    int32_t asked = auto_display.load(std::memory_order_acquire);
    if (asked != 0) build_frame(builder, slots, *displayed_page());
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
    show_newest_frame();
    drawing = false;
}

void redisplay_tick(int) {
    host_window_post_redisplay();
    constexpr int interval_ms = 1000 / 60;
    host_sleep_ms(4);
    host_window_timer(std::max(interval_ms - 4, 1), redisplay_tick, 0);
}

void window_resized(int width, int height) {
    note_client_size(window, width, height);
}

void request_screen_mode() {
    step_screen_mode(window);
}

uint64_t frame_passes_counted() {
    return builder.frame_counter.load(std::memory_order_relaxed);
}

uint64_t frames_put_on_screen() {
    return frames_on_screen.load(std::memory_order_relaxed);
}
