// Turning a texture image that VRML viewers cannot read into PNG. Each image is
// converted by a helper program of its own (quillform-image-helper, installed beside
// the program's other files), started for that image alone and ended when it is
// done or its time is up: whatever the image does to the decoder, the converter
// goes on. ImageMagick is loaded only in the helper, never in the converter.
#pragma once
#include <cstdint>
#include <string>

// The limits one conversion keeps.
struct image_job_limits {
    int64_t widest = 0;      // pixels on either side
    int64_t most_pixels = 0; // width times height
    int64_t memory = 0;      // bytes of address space of the helper
    int64_t largest_png = 0; // bytes of PNG written
    double seconds = 0;      // time for this image, start to end
};

// What became of a conversion.
enum class image_result_kind {
    converted,
    too_large,    // its size is over the limits (detail says how)
    unmeasurable, // its header tells no size
    undecodable,  // the decoder refused it
    too_slow,     // it was stopped when its time was up
    failed,       // the decoder crashed, or ran out of memory
    output,       // its PNG could not be written (or was too large)
    no_library,   // ImageMagick's library is missing
    no_helper,    // the helper program cannot be started
    stopped,      // the run was asked to stop
};

struct image_result {
    image_result_kind kind = image_result_kind::failed;
    std::string detail; // for too_large: "16383x16383 pixels, ..."
    double seconds = 0; // time the conversion took
};

// Converts the first picture of the regular file `image` (a system path), a file of
// the ImageMagick format `format`, into PNG written to the open file `png` (written
// from its start; left as it is when the conversion fails). `stop` is asked every
// few tens of milliseconds; when it answers true the helper is ended at once.
image_result host_image_to_png(const std::string& image, const char* format, int png,
                               const image_job_limits& limits, bool (*stop)());

// Test seam: the helper program to start, instead of the one beside the executable.
void host_set_image_helper(const std::string& path);
