// The texture images of a scene: which a VRML viewer reads as they are (JPEG and
// PNG), which are turned into PNG in the folder beside the scene, and which cannot be
// had; with --gather, the ones read as they are copied into that folder too, so that
// the scene's folder holds every image it names. Each image file is looked at once per
// run, however many materials name it.
#pragma once
#include "converter/host_image_png.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

// The ImageMagick format of an image that viewers cannot read and the converter can
// turn into PNG, told by its first bytes (and, for TGA, which has no signature, by
// the name's extension); "JPEG" or "PNG" for one that needs nothing; null otherwise.
const char* image_format(std::string_view bytes, std::string_view name);

enum class texture_state {
    as_is,      // a JPEG or PNG, named where it lies
    gathered,   // a JPEG or PNG copied into the folder (--gather)
    converted,  // turned into a PNG in the folder
    missing,    // no file of that name
    unreadable, // a file that cannot be had, or converted (the reason says why)
};

struct texture_image {
    texture_state state = texture_state::missing;
    std::string path;   // what the scene's url names: the image, its copy, or its PNG
    std::string reason; // why an unreadable image was not converted, for the screen
};

// What converting images may take. An image is a texture: the limits are far above
// any texture a viewer shows (8192 x 8192 is the largest most graphics hardware
// takes), and far below what a file made to exhaust a decoder asks for. The side is
// Debian's own limit for ImageMagick (16000, "16KP" in its policy), which refuses a
// longer side anyway.
struct texture_limits {
    int64_t largest_file = int64_t(512) << 20; // bytes of an image file converted or copied
    image_job_limits each{
        16000,              // pixels on either side
        int64_t(1) << 26,   // pixels in all: 8192 x 8192
        int64_t(768) << 20, // address space of the converting helper
        int64_t(1) << 30,   // bytes of one PNG
        60,                 // seconds for one image
    };
    double seconds_in_all = 300; // seconds for all the images of a run
};

// The limits conversions keep; a test may lower them before a run.
texture_limits& texture_image_limits();

// The images of one scene. `folder_parent` is the scene's real directory (absolute,
// links resolved) and `folder_name` the name of the folder beside the scene for
// converted images (SCENE_textures), and with `gather` for copies of the others.
// Converted and copied images are staged, and go in place with the scene.
struct texture_images {
    std::string folder_parent, folder_name;
    std::map<std::string, texture_image> by_path; // by the image's resolved path
    std::set<std::string> names_taken;            // names in the folder this run gave
    double seconds_used = 0;                      // by the conversions so far
    bool gather = false;                          // JPEG and PNG copied into the folder
};

// The folder of converted images of the scene named `scene_stem` (its name without
// its extension): SCENE_textures, the stem cut so that the name fits the system.
std::string texture_folder_name(const std::string& scene_stem);

// The image at `path` (the name it is opened by), known by its resolved path
// `resolved`, looked at (and converted) the first time.
const texture_image& scene_texture(texture_images& images, const std::string& path,
                                   const std::string& resolved);
