// A window started with the model's name as rows: the typed names in; the scene's
// name placed against the model's directory and the texture's url from the scene out.
// Directories are found by a stand-in that works in /home/u and follows no links.
#include "converter/names_beside_model.h"

#include "runtime/files/host_files.h"
#include "tests/screen/screen_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {
// Slashes are made uniform first, so a name that starts with a backslash counts as absolute too.
// Anything else, even an empty name, is put under /home/u, and the textual normalizing then folds
// a step such as models/../scenes into scenes.
std::string resolved_in_home(const std::string& typed) {
    std::string path = typed;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.empty() || path[0] != '/') path = "/home/u/" + path;
    return os_lexically_normal(path);
}

struct names_case {
    const char* label;
    const char* model;
    const char* texture;
    const char* scene;
    const char* placed_scene;
    const char* url; // "": the typed texture name is the url
};

const names_case names_cases[] = {
    {"open_with_puts_the_scene_beside_the_model", "/home/u/models/cube.obj", "cube.jpg", "cube.wrl",
     "/home/u/models/cube.wrl", ""},
    {"a_relative_model_from_a_shell", "models/cube.obj", "cube.jpg", "cube.wrl", "models/cube.wrl",
     ""},
    {"a_backslash_separates_too", "models\\cube.obj", "cube.jpg", "cube.wrl", "models\\cube.wrl",
     ""},
    {"a_model_without_a_directory_changes_nothing", "cube.obj", "t.jpg", "sub/c.wrl", "sub/c.wrl",
     ""},
    {"a_texture_in_a_folder_beside_the_model", "/home/u/models/cube.obj", "maps/wood.jpg",
     "cube.wrl", "/home/u/models/cube.wrl", ""},
    {"a_scene_in_a_folder_of_its_own", "/home/u/models/cube.obj", "maps/wood.jpg", "out/cube.wrl",
     "/home/u/models/out/cube.wrl", "../maps/wood.jpg"},
    {"a_scene_beside_the_models_folder", "/home/u/models/cube.obj", "cube.jpg",
     "../scenes/cube.wrl", "/home/u/models/../scenes/cube.wrl", "../models/cube.jpg"},
    {"an_absolute_scene_still_finds_the_texture", "models/cube.obj", "cube.jpg", "/tmp/cube.wrl",
     "/tmp/cube.wrl", "../home/u/models/cube.jpg"},
    {"an_absolute_texture_is_its_own_url", "/home/u/models/cube.obj", "/srv/t.jpg", "out/c.wrl",
     "/home/u/models/out/c.wrl", ""},
    {"an_empty_texture_name_stays_empty", "/home/u/models/cube.obj", "", "out/c.wrl",
     "/home/u/models/out/c.wrl", ""},
    {"an_empty_scene_name_stays_empty", "/home/u/models/cube.obj", "t.jpg", "", "", ""},
    {"a_model_in_the_root", "/cube.obj", "cube.jpg", "cube.wrl", "/cube.wrl", ""},
};

class names_beside_model_test : public testing::TestWithParam<names_case> {};

TEST_P(names_beside_model_test, places_the_names) {
    const names_case& c = GetParam();
    EXPECT_EQ(scene_beside_model(c.model, c.scene), c.placed_scene);
    // This call gets the scene as typed, not the placed name checked above, so the function has to
    // put it beside the model itself before it relates the two directories.
    EXPECT_EQ(texture_url_beside_model(c.model, c.texture, c.scene, resolved_in_home), c.url);
}

INSTANTIATE_TEST_SUITE_P(rows, names_beside_model_test, testing::ValuesIn(names_cases),
                         case_label());

// The part keeps its last separator, of either kind, so a name can be appended to it directly.
// Without a separator the part is empty and leaves the name unchanged.
TEST(names_beside_model, directory_parts) {
    EXPECT_EQ(directory_part("models/cube.obj"), "models/");
    EXPECT_EQ(directory_part("a\\b/c.obj"), "a\\b/");
    EXPECT_EQ(directory_part("/cube.obj"), "/");
    EXPECT_EQ(directory_part("cube.obj"), "");
    EXPECT_EQ(directory_part(""), "");
}

TEST(names_beside_model, a_texture_that_cannot_be_placed_is_named_whole) {
    // Resolves the texture but returns an empty string for the scene, so there is no directory to
    // count steps from, and the url is the resolved path instead of the typed t.jpg.
    auto nowhere = [](const std::string& typed) {
        return typed.find(".wrl") != std::string::npos ? std::string() : "/m/t.jpg";
    };
    EXPECT_EQ(texture_url_beside_model("/m/cube.obj", "t.jpg", "out/c.wrl", nowhere), "/m/t.jpg");
}
} // namespace
