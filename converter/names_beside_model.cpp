// The typed names placed against the model's directory, and the texture's url from
// the scene then.
#include "converter/names_beside_model.h"

#include "converter/material_scene.h"

namespace {
bool is_separator(char c) {
    return c == '/' || c == '\\';
}

// Taken as it stands: empty, or from the root.
bool stands_alone(std::string_view name) {
    return name.empty() || is_separator(name[0]);
}

// Takes a resolved system path, so only "/" separates here. "/a/b.wrl" gives "/a" and "/b.wrl"
// gives "/", since an empty result tells the caller that the scene has no place.
std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

// The result is a view into `name` and lives no longer than its text.
std::string_view directory_part(std::string_view name) {
    size_t last = name.find_last_of("/\\");
    return last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1);
}

std::string scene_beside_model(std::string_view model, std::string_view scene) {
    std::string_view directory = directory_part(model);
    if (directory.empty() || stands_alone(scene)) return std::string(scene);
    return std::string(directory) + std::string(scene);
}

std::string texture_url_beside_model(std::string_view model, std::string_view texture,
                                     std::string_view scene, const resolve_typed_name& resolve) {
    std::string_view directory = directory_part(model);
    // An empty scene name must leave here: stands_alone holds for it, so the next test would let
    // it through.
    if (directory.empty() || stands_alone(texture) || scene.empty()) return "";
    if (!stands_alone(scene) && directory_part(scene).empty()) return "";
    std::string image = resolve(std::string(directory) + std::string(texture));
    // For "models/cube.obj", "out/a.wrl" and "t.png", this gives the directory of models/out, from
    // which the url climbs one level to t.png.
    std::string scene_directory = directory_of(resolve(scene_beside_model(model, scene)));
    if (image.empty() || scene_directory.empty()) return image;
    return relative_path(scene_directory, image);
}
