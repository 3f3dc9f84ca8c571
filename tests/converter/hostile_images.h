// The hostile image set, made at test time rather than kept as files: for each of the
// formats the converter meets (TIFF, BMP, GIF, PNM, PSD, SGI, DDS, WebP, TGA, PCX,
// JPEG and PNG) a small good image, files cut short in the header and in the
// pixels, headers that lie about the size (bombs that ask a decoder for gigabytes),
// and signatures of one format on bytes of another; and some large images that fit
// the limits. Every file is made by the encoders here, byte by byte.
#pragma once
#include <string>
#include <vector>

struct hostile_image {
    std::string name;  // the file name, its extension as a model would give it
    std::string bytes; // the file
    // What a conversion must come to: "converted", "as is" (JPEG and PNG), the reason
    // a " texture not read" note gives in its parentheses, "refused" for such a note
    // with any reason, or "either" when the decoder may keep what it could read or
    // refuse the file (a file cut short in its pixels).
    std::string outcome;
};

// The set; `large` adds the images near the limits (tens of megapixels, a GIF of
// 2,000 frames), which take seconds to convert.
std::vector<hostile_image> hostile_image_set(bool large);

// The picture of a good image of the set: `width` x `height` pixels, each channel of
// pixel (x, y) a fixed function of x and y, so that a converted PNG can be checked.
struct rgba {
    unsigned char r, g, b, a;
};
rgba hostile_pixel(int x, int y);
