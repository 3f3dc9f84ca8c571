// What the window thread knows about the window and decides from it: the screen
// mode cycle, the snap-back of the window to the frame size, the moment a mode
// request is carried out, and where the frame goes in the client area. No window toolkit
// or OpenGL here: display.cpp carries out what these decide.
#pragma once
#include <cstdint>

struct window_state {
    int32_t client_width = 640;
    int32_t client_height = 400;
    int32_t frame_width = 640; // frame size seen last
    int32_t frame_height = 400;
    int32_t mode = 0;          // 0 windowed, 1 full screen stretched, 2 square pixels
    bool smooth = false;       // linear filtering in the full-screen modes
    int32_t pending_mode = -1; // requested mode not yet carried out; -1 none
    bool resized = false;      // the client size was reported since the last draw
    bool projection_stale = true;
    // A size change asked of the window manager has not been answered yet. Set at
    // first: the window's first size report clears it.
    bool resize_pending = true;
    uint64_t resize_asked_ms = 0;
    // The client size from which a resize was asked last (0 x 0: none). A window
    // manager that refuses the frame size is not asked again for as long as the
    // window keeps that size.
    int32_t asked_from_width = 0;
    int32_t asked_from_height = 0;
};

// A resize nobody answers within this time counts as refused, so that it no
// longer holds back screen-mode requests.
constexpr uint64_t resize_answer_ms = 500;

// Reshape: the window's client area is now width x height.
void note_client_size(window_state& w, int32_t width, int32_t height);

// Alt+Enter: windowed, full screen stretched, the same smoothed, full screen with
// square pixels, the same smoothed, windowed again.
void step_screen_mode(window_state& w);

enum class window_action { none, snap_back, enter_full_screen, leave_full_screen };

// The one change of the window that a draw at `now_ms` makes, if any: the snap-back
// of a windowed window to the frame size, or a pending screen-mode request.
window_action next_window_action(window_state& w, uint64_t now_ms);

// Where and how a frame is drawn in the client area.
struct frame_placement {
    int32_t x, y, width, height; // destination rectangle
    double scale_x, scale_y;     // destination size / frame size
    int32_t letterbox;           // 0 none, 1 bars left and right, 2 bars above and below
    bool smooth;                 // linear filtering instead of nearest pixels
};

frame_placement place_frame(const window_state& w);
