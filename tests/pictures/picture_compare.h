// Two renderings of one model compared pixel by pixel: how many pixels show the model
// and how many of those differ. Pictures come as binary PPM (P6, 8 bits a channel),
// which ImageMagick writes from any screenshot.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct rgb_picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width * height pixels, three bytes each, rows top down
};

struct rgb_colour {
    int r = 0, g = 0, b = 0;
};

// view3dscene clears to this grey both for an OBJ and for a VRML 2.0 scene without a
// Background node (measured on its 800x600 screenshots: every corner is 26,26,26).
inline constexpr rgb_colour viewer_background{26, 26, 26};

// A pixel differs when some channel differs by more than this, out of 255, or when only
// one of the two pictures shows the model there.
inline constexpr int channel_tolerance = 25;

struct picture_difference {
    long model_pixels = 0;      // not background in at least one of the two pictures
    long differing_pixels = 0;  // model pixels that differ beyond tolerance, or shown in one only
    int largest_difference = 0; // the largest difference of a channel, 0 to 255
};

// Reads a binary PPM with a maximum value of 255; on failure returns false and says why.
bool read_ppm(std::istream& in, rgb_picture& picture, std::string& error);

// Writes a binary PPM.
void write_ppm(std::ostream& out, const rgb_picture& picture);

// Compares two pictures of the same size. A pixel is background when it is exactly the
// background colour.
picture_difference compare_pictures(const rgb_picture& a, const rgb_picture& b,
                                    rgb_colour background = viewer_background,
                                    int tolerance = channel_tolerance);

// The picture of where they differ: differing model pixels red, agreeing model pixels
// grey, background black; for looking at a failure.
rgb_picture difference_mask(const rgb_picture& a, const rgb_picture& b,
                            rgb_colour background = viewer_background,
                            int tolerance = channel_tolerance);

// Differing pixels as a percentage of the model's pixels; 0 when there are none.
double differing_percent(const picture_difference& difference);

// The command line: picture_diff [--background R,G,B] [--limit PERCENT] [--mask OUT.ppm]
// A.ppm B.ppm. Prints the figures; returns 0, or 1 when a limit is given and the
// differing share is above it or no pixel shows the model, or 2 on a usage or file error.
int picture_diff_main(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err);
