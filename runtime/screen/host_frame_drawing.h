// Drawing frames in the window's drawing context: the texture made of a frame's
// pixels, and the layers of one draw of the client area. Behind these plain functions
// are OpenGL and GLU (host_frame_drawing_gl.cpp). Window thread only, with the
// window's context current.
#pragma once
#include "runtime/screen/frame_texture.h"

#include <cstdint>

// A texture of the drawing context; 0 is none.
using host_texture = uint32_t;

// A new texture, bound and clamped at its edges, for host_texture_uploads to fill; 0
// when the context gives none.
host_texture host_texture_new();

// Gives a texture back; 0 does nothing.
void host_texture_delete(host_texture texture);

// The uploads into the bound texture, as upload_frame takes them: one level from
// BGRA bytes, and a mipmapped texture.
extern const texture_uploads host_texture_uploads;

// Begins a draw of the client area: clears it to black, with no depth test, culling or
// blending. With `new_size` the projection is set up again first: the client area in
// pixels, y growing downwards.
void host_draw_begin(int32_t client_width, int32_t client_height, bool new_size);

// Draws the texture over (x0, y0)-(x1, y1) with the texture coordinates of `span`,
// sampled by the nearest texel or, when `smooth`, linearly.
void host_draw_texture(host_texture texture, float x0, float y0, float x1, float y1,
                       const texture_span& span, bool smooth);

// Fills (x0, y0)-(x1, y1) with opaque black.
void host_draw_black(float x0, float y0, float x1, float y1);
