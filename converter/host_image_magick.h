// The helper's use of Debian's ImageMagick library (MagickWand), loaded with dlopen
// so that a machine without it still converts everything else: the library held to
// the helper's limits, the first picture of a file decoded, and its rows handed out.
#pragma once
#include <cstdint>
#include <string>

struct magick_limits {
    int64_t widest = 0;      // pixels on either side
    int64_t most_pixels = 0; // width times height
    int64_t memory = 0;      // bytes of pixels in memory; more go to a disk cache
    int64_t disk = 0;        // bytes of that disk cache
    int64_t seconds = 0;     // the library's own time limit
};

// What decoding came to.
enum class magick_outcome { decoded, no_library, undecodable, too_large };

// Loads the library and holds it to `limits`. Called once; `on_fatal` is called
// instead of the library's own end of the process on a fatal error (it must not
// return).
magick_outcome magick_start(const magick_limits& limits, void (*on_fatal)());

// Decodes the first picture of the file open as `handle` (a file of `format`). Its
// size, whether it has alpha, and whether it needs 16 bits a sample come back.
struct magick_picture {
    int64_t width = 0, height = 0;
    bool alpha = false;
    bool deep = false;
};
magick_outcome magick_read_first(int handle, const char* format, magick_picture& picture);

// Row `y` of the decoded picture as RGB or RGBA samples of 8 or 16 bits (high byte
// first), as the picture's alpha and depth say. False when the library refuses.
bool magick_row(int64_t y, uint8_t* samples);
