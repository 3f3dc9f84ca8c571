// The size of an image told by its file's header, before any decoder sees the file:
// a decoder allocates what the header claims, often before it looks at the data, so
// a file of a few bytes can ask for gigabytes. Each format the converter turns into
// PNG is measured by the rules of its header alone; nothing here decodes a picture.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Width and height in pixels of the picture a decoder would make of the first frame
// (page, layer, level) of the file.
struct image_size {
    int64_t width = 0;
    int64_t height = 0;
    bool operator==(const image_size&) const = default;
};

// Reads up to `count` bytes at `offset` of the file; fewer (or none) at its end.
using image_bytes = std::function<std::string(int64_t offset, size_t count)>;

// The size of the first picture of a file of `format` (an ImageMagick format name as
// image_format gives it: "TIFF", "BMP", "GIF", "PNM", "PSD", "SGI", "DDS", "WEBP",
// "TGA", "PCX"), of `file_size` bytes; empty when the header is cut short, names no
// picture (a side of 0), or is not of that format.
std::optional<image_size> measure_image(const char* format, const image_bytes& read,
                                        int64_t file_size);

// The limits an image must keep to be converted, and what it is to keep them.
struct image_pixel_limits {
    int64_t widest = 16000;                 // pixels on either side
    int64_t most_pixels = int64_t(1) << 26; // width times height: 8192 x 8192
};

// Why `size` cannot be converted within `limits`, as a few words for the screen
// ("16383x16383 px, over 8192x8192"); empty when it can.
std::string image_size_refusal(const image_size& size, const image_pixel_limits& limits);
