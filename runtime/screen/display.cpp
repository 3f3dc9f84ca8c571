// The display's two threads: the update thread's building pass over the display
// page, and the window thread's callbacks that put the newest frame on screen as a
// texture, keep the window at the frame size and change screen modes. The drawing
// context (host_frame_drawing.h) is used on the window thread only. The window draws
// only when there is something to show: a new frame (the update thread wakes it), a
// request of the system (expose, resize), a screen-mode change or the end of a pause.
#include "runtime/screen/display.h"

#include "runtime/core/flags.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/message_box.h"
#include "runtime/core/wake_counter.h"
#include "runtime/screen/frame_builder.h"
#include "runtime/screen/frame_texture.h"
#include "runtime/screen/glyph_forms.h"
#include "runtime/screen/host_frame_drawing.h"
#include "runtime/screen/host_window.h"
#include "runtime/screen/host_window_wake.h"
#include "runtime/screen/text_page.h"
#include "runtime/screen/window_state.h"

#include <atomic>
#include <vector>

namespace {
frame_builder builder; // update thread
frame_slots slots;     // both

// Window thread.
window_state window;
host_texture texture = 0;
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

// After a failure the frame stays undrawn (the window shows black) until a newer
// frame gets a texture; the failed one is not tried again on every draw.
void make_texture(const frame_slot& frame, uint64_t sequence) {
    texture_sequence = sequence;
    host_texture_delete(texture);
    texture = host_texture_new();
    if (texture == 0) return alert_box("Invalid software_screen_hardware_frame!");
    if (upload_frame(host_texture_uploads, frame.pixels, frame.width, frame.height, padding,
                     texture_sides))
        return;
    host_texture_delete(texture);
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

void draw_frame_layer(const frame_placement& place) {
    if (!texture) return;
    texture_span span = frame_texture_span(window.frame_width, window.frame_height, texture_sides);
    host_draw_texture(texture, float(place.x), float(place.y), float(place.x + place.width),
                      float(place.y + place.height), span, place.smooth);
}

void draw_letterbox_bars(const frame_placement& place) {
    float cw = float(window.client_width), ch = float(window.client_height);
    if (place.letterbox == 1) {
        host_draw_black(0, 0, float(place.x), ch);
        host_draw_black(float(place.x + place.width), 0, cw, ch);
    } else if (place.letterbox == 2) {
        host_draw_black(0, 0, cw, float(place.y));
        host_draw_black(0, float(place.y + place.height), cw, ch);
    }
}

void draw_layers(const frame_placement& place) {
    host_draw_begin(window.client_width, window.client_height, window.projection_stale);
    window.projection_stale = false;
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
