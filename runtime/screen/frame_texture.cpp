// The fallbacks for uploading a frame as a texture, and the coordinates it is
// drawn with.
#include "runtime/screen/frame_texture.h"

#include "runtime/core/message_box.h"

#include <algorithm>

namespace {
// Doubles from 1 until it reaches n: 640 gives 1024, 512 stays 512, zero or less gives 1. n must
// not exceed 2^30, the largest power an int32_t holds.
int32_t next_power_of_two(int32_t n) {
    int32_t power = 1;
    while (power < n) power *= 2;
    return power;
}
} // namespace

void pad_to_power_of_two(const uint32_t* pixels, int32_t width, int32_t height,
                         std::vector<uint32_t>& padded, texture_size& size) {
    size = {next_power_of_two(width), next_power_of_two(height)};
    // Zeroing everything keeps an earlier frame's pixels out of the reused buffer.
    padded.assign(static_cast<size_t>(size.width) * size.height, 0);
    // The repeated column exists only where padding leaves room: 640 in 1024 fills 641 columns,
    // 512 in 512 just 512.
    int32_t copied_width = std::min(width + 1, size.width);
    int32_t copied_height = std::min(height + 1, size.height);
    for (int32_t y = 0; y < copied_height; ++y) {
        // The row past the image reads the last row again.
        const uint32_t* from = pixels + static_cast<size_t>(std::min(y, height - 1)) * width;
        uint32_t* to = padded.data() + static_cast<size_t>(y) * size.width;
        std::copy(from, from + width, to);
        if (copied_width > width) to[width] = from[width - 1];
    }
}

bool upload_frame(const texture_uploads& uploads, const uint32_t* pixels, int32_t width,
                  int32_t height, std::vector<uint32_t>& padding, texture_size& size) {
    size = {width, height};
    if (uploads.upload(width, height, pixels)) return true;
    pad_to_power_of_two(pixels, width, height, padding, size);
    if (uploads.upload(size.width, size.height, padding.data())) return true;
    // GLU gets the unpadded pixels, so the padded size must not reach frame_texture_span.
    size = {width, height};
    int32_t error = uploads.upload_mipmaps(width, height, pixels);
    if (error == 0) return true;
    alert_box("gluBuild2DMipmaps failed");
    alert_number(error);
    return false;
}

// Dividing by the texture's sides leaves padding out: 640 wide in 1024 spans 0.01/1024 to
// 639.99/1024.
texture_span frame_texture_span(int32_t frame_width, int32_t frame_height, texture_size size) {
    float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    return {0.01f / w, (static_cast<float>(frame_width) - 1 + 0.99f) / w, 0.01f / h,
            (static_cast<float>(frame_height) - 1 + 0.99f) / h};
}
