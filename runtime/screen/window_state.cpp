// Screen modes, snap-back and placement, as decisions on the window state.
#include "runtime/screen/window_state.h"

// Keeps all state in the window_state the caller passes in. A size report stores the client size
// and clears resize_pending, which otherwise holds back both the snap-back and mode requests.
// step_screen_mode only records a request; next_window_action later makes it the current mode and
// returns at most one action per call. place_frame changes nothing and computes the rectangle from
// the sizes, mode and smoothing as they stand.
void note_client_size(window_state& w, int32_t width, int32_t height) {
    w.client_width = width;
    w.client_height = height;
    w.resize_pending = false;
    w.resized = true;
    w.projection_stale = true;
}

// Counts on from a request still waiting, so two quick presses advance two steps. Smoothing
// changes at once, without a window action.
void step_screen_mode(window_state& w) {
    int32_t m = w.pending_mode >= 0 ? w.pending_mode : w.mode;
    if (m == 2 && w.smooth) {
        m = 0;
    } else if (!w.smooth && m != 0) {
        w.smooth = true;
    } else {
        ++m;
        w.smooth = false;
    }
    if (m != w.mode) w.pending_mode = m;
}

namespace {
void ask_resize(window_state& w, uint64_t now_ms) {
    w.resize_pending = true;
    w.resize_asked_ms = now_ms;
    w.asked_from_width = w.client_width;
    w.asked_from_height = w.client_height;
}

bool client_is_frame_size(const window_state& w) {
    return w.client_width == w.frame_width && w.client_height == w.frame_height;
}

bool client_is_asked_from(const window_state& w) {
    return w.client_width == w.asked_from_width && w.client_height == w.asked_from_height;
}
} // namespace

// The timeout check comes first, so an unanswered resize stops blocking within this same call.
window_action next_window_action(window_state& w, uint64_t now_ms) {
    if (w.resize_pending && now_ms - w.resize_asked_ms >= resize_answer_ms)
        w.resize_pending = false;
    // Reaching the frame size forgets the refused size, so the window is snapped back again if it
    // later returns to it.
    if (client_is_frame_size(w)) w.asked_from_width = w.asked_from_height = 0;
    // The frame size is kept: any other size of a window, maximised included, is
    // undone at the next draw, once for each size the window takes.
    if (w.mode == 0 && w.pending_mode < 0 && !client_is_frame_size(w) && !client_is_asked_from(w) &&
        !w.resize_pending) {
        ask_resize(w, now_ms);
        return window_action::snap_back;
    }
    if (w.pending_mode < 0 || w.resize_pending) return window_action::none;
    int32_t requested = w.pending_mode;
    int32_t was = w.mode;
    w.pending_mode = -1;
    w.mode = requested;
    if (requested == 0) {
        ask_resize(w, now_ms);
        return window_action::leave_full_screen;
    }
    // Going from mode 1 to 2 keeps the window full screen; only the placement differs.
    return was == 0 ? window_action::enter_full_screen : window_action::none;
}

namespace {
frame_placement whole_client(const window_state& w, bool smooth) {
    return {0,
            0,
            w.client_width,
            w.client_height,
            static_cast<double>(w.client_width) / w.frame_width,
            static_cast<double>(w.client_height) / w.frame_height,
            0,
            smooth};
}
} // namespace

frame_placement place_frame(const window_state& w) {
    int32_t fw = w.frame_width, fh = w.frame_height;
    int32_t cw = w.client_width, ch = w.client_height;
    bool smooth = w.mode != 0 && w.smooth;
    if (cw == fw && ch == fh) return whole_client(w, false);
    // Until the snap-back succeeds, the frame stays unscaled at the origin.
    if (w.mode == 0) return {0, 0, fw, fh, 1.0, 1.0, 0, false};
    // Aspect ratios compared and scaled sizes taken in whole numbers, so that equal
    // ratios are found equal and the truncation is exact.
    int64_t client_by_frame = int64_t{cw} * fh, frame_by_client = int64_t{fw} * ch;
    if (w.mode == 1 || client_by_frame == frame_by_client) return whole_client(w, smooth);
    if (client_by_frame > frame_by_client) {
        // A 640x400 frame in 1920x1080 compares 768000 with 691200, giving width 1728 and x 96.
        int32_t width = static_cast<int32_t>(int64_t{ch} * fw / fh);
        int32_t x = cw / 2 - width / 2;
        return {x, 0, width, ch, double(width) / fw, double(ch) / fh, 1, smooth};
    }
    // The same frame in 1280x1024 gets height 800 and y 112.
    int32_t height = static_cast<int32_t>(int64_t{cw} * fh / fw);
    int32_t y = ch / 2 - height / 2;
    return {0, y, cw, height, double(cw) / fw, double(height) / fh, 2, smooth};
}
