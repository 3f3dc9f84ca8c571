// The texture images of a scene's materials: which a VRML viewer reads as they are
// (JPEG and PNG), which are turned into PNG in the folder beside the scene, and which
// cannot be had. Each image file is looked at once per run, however many materials
// name it.
#pragma once
#include <map>
#include <string>
#include <string_view>

// The ImageMagick format of an image that viewers cannot read and the converter can
// turn into PNG, told by its first bytes (and, for TGA, which has no signature, by
// the name's extension); "JPEG" or "PNG" for one that needs nothing; null otherwise.
const char* image_format(std::string_view bytes, std::string_view name);

enum class texture_state { as_is, converted, missing, unreadable };

struct texture_image {
    texture_state state = texture_state::missing;
    std::string path; // what the scene's url names: the image, or its PNG
};

// The images of one scene. `folder_parent` is the scene's directory and
// `folder_name` the name of the folder for converted images (SCENE_textures).
struct texture_images {
    std::string folder_parent, folder_name;
    std::map<std::string, texture_image> by_path; // by the image's resolved path
    std::map<std::string, int> names_taken;       // PNG names in the folder
};

// The image at the resolved path `path`, looked at (and converted) the first time.
const texture_image& scene_texture(texture_images& images, const std::string& path);
