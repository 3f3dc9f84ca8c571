// Turning a frame's pixels into a texture: the plain upload, then the upload padded
// to power-of-two sides, then a mipmapped texture, with the messages for a frame no
// texture can be made of. The uploads are calls the caller supplies (OpenGL on the
// window thread; drivers that refuse sizes in the tests).
#pragma once
#include <cstdint>
#include <vector>

struct texture_uploads {
    // Uploads one texture level from BGRA bytes; false when the driver refused it.
    bool (*upload)(int32_t width, int32_t height, const uint32_t* pixels);
    // Builds a mipmapped texture; 0, or the error number when that failed too.
    int32_t (*upload_mipmaps)(int32_t width, int32_t height, const uint32_t* pixels);
};

// The texture's sides: the frame's, or the padded buffer's when padding was used.
struct texture_size {
    int32_t width;
    int32_t height;
};

// Uploads the frame into the bound texture. False (after the messages) when even
// the mipmaps failed. `padding` is the buffer reused for padded copies.
bool upload_frame(const texture_uploads& uploads, const uint32_t* pixels, int32_t width,
                  int32_t height, std::vector<uint32_t>& padding, texture_size& size);

// A copy of the frame in a buffer with power-of-two sides, the last column and row
// repeated once beyond the image so that sampling at its edge stays inside it.
void pad_to_power_of_two(const uint32_t* pixels, int32_t width, int32_t height,
                         std::vector<uint32_t>& padded, texture_size& size);

// Texture coordinates of the frame's edges, kept 0.01 of a texel inside the outer
// texels so that nearest sampling never reaches past them.
struct texture_span {
    float left, right, top, bottom;
};
texture_span frame_texture_span(int32_t frame_width, int32_t frame_height, texture_size size);
