// A PNG file written row by row, so that a picture of any size passes through in a
// few rows of memory. The file holds the picture and nothing else: no time, no
// text, no colour profile, so that the same picture always gives the same bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

// Takes the next bytes of the file; false when they cannot be written.
using png_sink = std::function<bool(std::string_view bytes)>;

struct png_state;

struct png_encoder {
    std::unique_ptr<png_state> state;
    png_encoder();
    ~png_encoder();
};

// Starts a file of `width` x `height` pixels of `channels` samples (3: RGB, 4: RGBA)
// of `depth` bits (8, or 16 stored high byte first). False when the sizes are not
// those of a PNG file or the sink refuses the header.
bool png_begin(png_encoder& encoder, png_sink sink, uint32_t width, uint32_t height, int channels,
               int depth);

// The next row, from the top: width x channels samples. False when the sink refuses.
bool png_row(png_encoder& encoder, const uint8_t* samples);

// Ends the file after its last row. False when rows are missing or the sink refuses.
bool png_end(png_encoder& encoder);
