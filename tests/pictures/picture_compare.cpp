// Reading and writing PPM pictures, the pixel comparison and the picture_diff command.
#include "tests/pictures/picture_compare.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>

namespace {
// The next number of a PPM header, skipping blanks and comments; -1 when there is none.
long header_number(std::istream& in) {
    // A successful call also consumes the character that ended the digits, so the next call, or
    // the pixel data, starts right behind it.
    int c = in.get();
    while (c != EOF && (std::isspace(c) || c == '#')) {
        // After a comment c holds the newline, or EOF if the input ended inside it; the read below
        // then steps past the newline, and at the end yields EOF again.
        if (c == '#')
            while (c != EOF && c != '\n') c = in.get();
        c = in.get();
    }
    long value = -1;
    for (; c != EOF && c >= '0' && c <= '9'; c = in.get()) {
        // The starting -1 means no digit yet, so the first digit replaces it instead of being
        // added to it: "25" goes -1, 2, 25. Stopping above a million keeps value far from
        // overflowing, however many digits follow.
        value = (value < 0 ? 0 : value * 10) + (c - '0');
        if (value > 1000000) return -1;
    }
    // The one blank after the maximum value ends the header; binary data follows it.
    if (c != EOF && !std::isspace(c)) return -1;
    return value;
}

bool is_background(const uint8_t* pixel, rgb_colour background) {
    return pixel[0] == background.r && pixel[1] == background.g && pixel[2] == background.b;
}

int channel_difference(const uint8_t* a, const uint8_t* b) {
    int largest = 0;
    // The bytes are promoted to int before the subtraction, so 10 against 250 gives -240 and then
    // 240, without wrapping.
    for (int channel = 0; channel < 3; ++channel)
        largest = std::max(largest, std::abs(a[channel] - b[channel]));
    return largest;
}

// Calls visit(index, is_model, difference, differs) for every pixel of two same-sized
// pictures, with the largest difference of a channel (0 for a background pixel). A model
// pixel differs when a channel moves beyond the tolerance, or when only one picture shows
// the model there: a dark part of a model, drawn near the background's grey, must not
// pass for one that is not drawn at all.
template <typename Visit>
void each_pixel(const rgb_picture& a, const rgb_picture& b, rgb_colour background, int tolerance,
                Visit visit) {
    // The count comes from a alone and also indexes b, so callers must have checked that the sizes
    // match. Widening before the multiplication keeps large pictures from overflowing int.
    size_t pixels = size_t(a.width) * size_t(a.height);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* pa = &a.rgb[i * 3];
        const uint8_t* pb = &b.rgb[i * 3];
        bool background_a = is_background(pa, background);
        bool background_b = is_background(pb, background);
        bool model = !background_a || !background_b;
        int channel = model ? channel_difference(pa, pb) : 0;
        // With background 26,26,26 and tolerance 25, a pixel of 30,30,30 against plain background
        // moves by 4 only, yet differs because the two background flags disagree. Two background
        // pixels are equal, so with a tolerance of 0 or more a differing pixel is always a model
        // pixel too.
        visit(i, model, channel, channel > tolerance || background_a != background_b);
    }
}

bool parse_colour(const std::string& text, rgb_colour& colour) {
    int* parts[3] = {&colour.r, &colour.g, &colour.b};
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        // The end is tested before the comma is read, so "26,26" fails here without reading past
        // the text.
        if (i > 0 && (at == end || *at++ != ',')) return false;
        auto [next, problem] = std::from_chars(at, end, *parts[i]);
        // from_chars skips no blanks, so "26, 26,26" is refused. Parts stored before a failure
        // stay in colour; the caller must not use it then.
        if (problem != std::errc() || *parts[i] < 0 || *parts[i] > 255) return false;
        at = next;
    }
    return at == end;
}

bool parse_percent(const std::string& text, double& percent) {
    char* end = nullptr;
    percent = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, which refuses "5%". Empty text needs its own test because
    // its end is already the terminator. A NaN fails both range comparisons.
    return !text.empty() && *end == '\0' && percent >= 0 && percent <= 100;
}

bool load(const std::string& name, rgb_picture& picture, std::ostream& err) {
    std::ifstream in(name, std::ios::binary);
    // This text stands when the file does not open, since read_ppm is then not called; read_ppm
    // replaces it on each of its own failures.
    std::string error = "cannot be opened";
    if (in && read_ppm(in, picture, error)) return true;
    err << "picture_diff: " << name << ": " << error << "\n";
    return false;
}
} // namespace

bool read_ppm(std::istream& in, rgb_picture& picture, std::string& error) {
    if (in.get() != 'P' || in.get() != '6') {
        error = "not a binary PPM (P6)";
        return false;
    }
    // The declarators are evaluated left to right, which matches the order in the header. The
    // third call also takes the single blank before the pixels.
    long width = header_number(in), height = header_number(in), maximum = header_number(in);
    if (width <= 0 || height <= 0) {
        error = "no size, or a size beyond a million";
        return false;
    }
    if (maximum != 255) {
        error = "not 8 bits a channel";
        return false;
    }
    picture.width = int(width);
    picture.height = int(height);
    // On a short read the size stays set and the missing bytes stay zero, so callers must go by
    // the return value.
    picture.rgb.assign(size_t(width) * size_t(height) * 3, 0);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
    if (size_t(in.gcount()) != picture.rgb.size()) {
        error = "the pixels are cut short";
        return false;
    }
    return true;
}

void write_ppm(std::ostream& out, const rgb_picture& picture) {
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()),
              std::streamsize(picture.rgb.size()));
}

picture_difference compare_pictures(const rgb_picture& a, const rgb_picture& b,
                                    rgb_colour background, int tolerance) {
    picture_difference difference;
    each_pixel(a, b, background, tolerance, [&](size_t, bool model, int channel, bool differs) {
        // The flags add as 0 or 1.
        difference.model_pixels += model;
        difference.differing_pixels += differs;
        difference.largest_difference = std::max(difference.largest_difference, channel);
    });
    return difference;
}

rgb_picture difference_mask(const rgb_picture& a, const rgb_picture& b, rgb_colour background,
                            int tolerance) {
    rgb_picture mask{a.width, a.height, std::vector<uint8_t>(a.rgb.size(), 0)};
    each_pixel(a, b, background, tolerance, [&](size_t i, bool model, int, bool differs) {
        uint8_t* pixel = &mask.rgb[i * 3];
        // Differing pixels are model pixels as well, so this test has to come first or they would
        // be painted grey.
        if (differs)
            pixel[0] = 255;
        else if (model)
            pixel[0] = pixel[1] = pixel[2] = 96;
    });
    return mask;
}

double differing_percent(const picture_difference& difference) {
    // Avoids dividing by zero; a caller that judges the result must test for an empty model
    // itself, as 0 looks like perfect agreement.
    if (difference.model_pixels == 0) return 0;
    return 100.0 * double(difference.differing_pixels) / double(difference.model_pixels);
}

int picture_diff_main(const std::vector<std::string>& arguments, std::ostream& out,
                      std::ostream& err) {
    rgb_colour background = viewer_background;
    // Negative means that no limit was given; parse_percent accepts nothing below 0.
    double limit = -1;
    std::string mask_name;
    std::vector<std::string> names;
    bool usage_error = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        bool has_value = i + 1 < arguments.size();
        // A value that does not parse makes the condition false, and the argument falls through to
        // the usage error because it starts with "--". Names and options may be mixed in any
        // order.
        if (argument == "--background" && has_value && parse_colour(arguments[i + 1], background))
            ++i;
        else if (argument == "--limit" && has_value && parse_percent(arguments[i + 1], limit))
            ++i;
        else if (argument == "--mask" && has_value)
            mask_name = arguments[++i];
        else if (argument.rfind("--", 0) != 0)
            names.push_back(argument);
        else
            usage_error = true; // an unknown option, or one without a sound value
    }
    if (usage_error || names.size() != 2) {
        err << "usage: picture_diff [--background R,G,B] [--limit PERCENT] [--mask OUT.ppm] "
               "A.ppm B.ppm\n";
        return 2;
    }
    rgb_picture a, b;
    if (!load(names[0], a, err) || !load(names[1], b, err)) return 2;
    // The comparison and the mask both index the two pictures by the size of the first, so they
    // must not run on unequal sizes.
    if (a.width != b.width || a.height != b.height) {
        err << "picture_diff: the pictures differ in size (" << a.width << "x" << a.height
            << " and " << b.width << "x" << b.height << ")\n";
        return 2;
    }
    picture_difference difference = compare_pictures(a, b, background);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.3f", differing_percent(difference));
    out << "model pixels " << difference.model_pixels << ", differing "
        << difference.differing_pixels << " (" << percent << "%), largest channel difference "
        << difference.largest_difference << "\n";
    // The mask is written before the limit is judged, so a comparison that fails still leaves a
    // picture to look at.
    if (!mask_name.empty()) {
        std::ofstream mask(mask_name, std::ios::binary);
        write_ppm(mask, difference_mask(a, b, background));
        if (!mask) {
            err << "picture_diff: " << mask_name << " cannot be written\n";
            return 2;
        }
    }
    if (limit < 0) return 0;
    // Two blank pictures give 0 percent, which would pass any limit, so this has to be decided
    // before the percentage is compared.
    if (difference.model_pixels == 0) {
        err << "picture_diff: no pixel shows the model\n";
        return 1;
    }
    // A share exactly at the limit passes. The unrounded value is compared: 1.0004 prints as 1.000
    // but still exceeds a limit of 1.
    return differing_percent(difference) > limit ? 1 : 0;
}
