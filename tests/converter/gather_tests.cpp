// --gather through whole conversions: every image the scene names (the typed texture
// and every map, wherever it lies) ends in SCENE_textures/ beside the scene, JPEG and
// PNG copied byte for byte and others converted, the urls naming them there; a
// missing image keeps its url and is noted; names never clash, and a file already in
// the folder is never replaced; a link in the folder's place is not followed; nothing
// is written outside the folder; and a run that does not reach its end puts nothing
// in place.
#include "converter/texture_images.h"
#include "runtime/files/host_files_posix.h"
#include "runtime/program/staged_output.h"
#include "tests/converter/harness.h"
#include "tests/converter/map_models.h"
#include "tests/converter/run_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Files that pass for JPEG and PNG images by their signature, each with bytes of its own.
std::string jpeg(const std::string& what) {
    return "\xFF\xD8\xFF\xE0 a JPEG: " + what;
}
std::string png(const std::string& what) {
    return "\x89PNG\r\n\x1A\n a PNG: " + what;
}

// Set before a run, read by the child's set-up.
bool staged_run = false, copies_fail = false;
int64_t largest_file = 0;

// Writes to a staged companion ("N.part") fail as on a full disk.
ssize_t full_disk_for_companions(int handle, const void* bytes, size_t count, off_t offset) {
    char link[64], target[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    ssize_t length = readlink(link, target, sizeof target - 1);
    std::string name(target, length > 0 ? static_cast<size_t>(length) : 0);
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) {
        errno = ENOSPC;
        return -1;
    }
    return system_file_calls.pwrite(handle, bytes, count, offset);
}

// The name of the file a descriptor reaches, as the system tells it.
std::string file_of(int handle) {
    char link[64], target[4096] = {};
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    ssize_t length = readlink(link, target, sizeof target - 1);
    return std::string(target, length > 0 ? static_cast<size_t>(length) : 0);
}

// Reads of wood.jpg fail after the first (its signature): its copy cannot read it.
bool copy_reads_fail = false;
int wood_reads = 0;
ssize_t failing_second_read_of_wood(int handle, void* buffer, size_t count, off_t offset) {
    std::string name = file_of(handle);
    if (name.size() > 8 && name.compare(name.size() - 8, 8, "wood.jpg") == 0 && ++wood_reads > 1) {
        errno = EIO;
        return -1;
    }
    return system_file_calls.pread(handle, buffer, count, offset);
}

void set_up_child() {
    if (staged_run) set_output_staging(true);
    if (copies_fail) host_calls.pwrite = full_disk_for_companions;
    if (copy_reads_fail) host_calls.pread = failing_second_read_of_wood;
    if (largest_file > 0) texture_image_limits().largest_file = largest_file;
}

class gather : public run_directory_test {
  protected:
    void SetUp() override {
        run_directory_test::SetUp();
        staged_run = copies_fail = copy_reads_fail = false;
        largest_file = 0;
    }

    converter_outcome convert(const std::vector<std::string>& answers, bool gathered = true,
                              std::deque<box_answer> boxes = {}, conversion_options options = {}) {
        converter_run run;
        run.directory = directory;
        run.answers = answers;
        run.box_answers = std::move(boxes);
        options.gather = gathered;
        run.options = options;
        run.child_setup = set_up_child;
        return run_converter(run);
    }

    void make_directories(const std::vector<std::string>& names) {
        for (const std::string& name : names) ASSERT_EQ(mkdir(path(name).c_str(), 0777), 0) << name;
    }

    // Every file below the run's directory with its bytes (a link as "-> TARGET").
    std::map<std::string, std::string> tree(const std::string& below = "") {
        std::map<std::string, std::string> files;
        std::string folder = below.empty() ? directory : path(below);
        DIR* listing = opendir(folder.c_str());
        if (!listing) return files;
        while (dirent* entry = readdir(listing)) {
            std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string relative = below.empty() ? name : below + "/" + name;
            struct stat info;
            if (lstat(path(relative).c_str(), &info) != 0) continue;
            if (S_ISLNK(info.st_mode)) {
                char target[4096] = {};
                ssize_t length = readlink(path(relative).c_str(), target, sizeof target - 1);
                files[relative] = "-> " + std::string(target, length > 0 ? size_t(length) : 0);
            } else if (S_ISDIR(info.st_mode)) {
                files[relative + "/"] = "";
                for (auto& [file, bytes] : tree(relative)) files[file] = bytes;
            } else {
                files[relative] = read(relative);
            }
        }
        closedir(listing);
        return files;
    }

    // The urls of a scene, in the order written.
    std::vector<std::string> urls(const std::string& scene) {
        std::string vrml = read(scene);
        std::vector<std::string> found;
        for (size_t at = 0; (at = vrml.find("url \"", at)) != std::string::npos; at += 5)
            found.push_back(vrml.substr(at + 5, vrml.find('"', at + 5) - at - 5));
        return found;
    }

    static std::string screen(const converter_outcome& outcome) {
        std::string text;
        for (const std::string& row : outcome.rows)
            text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
        return text;
    }

    // A model in models/sub whose library lies in models/lib and names maps all
    // around: two different wood.jpg (a clash), a TGA, a PNG beside the library, one
    // that is missing; a group of a colour, and one of no material (the typed texture).
    void write_scattered_model() {
        make_directories({"models", "models/sub", "models/lib", "models/maps", "textures", "out"});
        write("textures/wood.jpg", jpeg("the oak"));
        write("models/maps/wood.jpg", jpeg("the pine"));
        write("models/maps/bark.tga", tga_of(2, 200, 100, 0));
        write("models/lib/leaf.png", png("a leaf"));
        write("out/typed.jpg", jpeg("the typed one"));
        write("models/lib/lib.mtl", "newmtl oak\nmap_Kd ../../textures/wood.jpg\n"
                                    "newmtl pine\nmap_Kd ../maps/wood.jpg\n"
                                    "newmtl bark\nmap_Kd ..\\maps\\bark.tga\n"
                                    "newmtl leaf\nmap_Kd leaf.png\n"
                                    "newmtl gone\nmap_Kd gone.jpg\n"
                                    "newmtl red\nKd 1 0 0\n"
                                    "newmtl oak_again\nmap_Kd ../../textures/wood.jpg\n");
        std::string model = "mtllib ../lib/lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\n"
                            "vt 1 1\n";
        for (const char* material :
             {"oak", "pine", "bark", "leaf", "gone", "red", "oak_again", "nothing"})
            model += std::string("usemtl ") + material + "\nf 1/1 2/2 3/3\n";
        write("models/sub/model.obj", model);
    }
};

const std::vector<std::string> scattered_answers = {"models/sub/model.obj", "typed.jpg",
                                                    "out/scene.wrl"};

// Maps in other folders, through "../" and "\", one of them converted, one missing,
// two of the same name; the typed texture beside the scene. Each lands in the folder
// under a name of its own, its bytes those of its own image, and the scene names it
// there; the missing one keeps its url. Nothing else anywhere changes.
TEST_F(gather, every_image_the_scene_names) {
    write_scattered_model();
    std::map<std::string, std::string> before = tree();
    converter_outcome outcome = convert(scattered_answers);
    ASSERT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(urls("out/scene.wrl"),
              (std::vector<std::string>{"scene_textures/wood.jpg", "scene_textures/wood_2.jpg",
                                        "scene_textures/bark.png", "scene_textures/leaf.png",
                                        "../models/lib/gone.jpg", "scene_textures/wood.jpg",
                                        "scene_textures/typed.jpg"}));
    std::map<std::string, std::string> after = tree();
    EXPECT_EQ(after["out/scene_textures/wood.jpg"], jpeg("the oak"));
    EXPECT_EQ(after["out/scene_textures/wood_2.jpg"], jpeg("the pine"));
    EXPECT_EQ(after["out/scene_textures/leaf.png"], png("a leaf"));
    EXPECT_EQ(after["out/scene_textures/typed.jpg"], jpeg("the typed one"));
    EXPECT_EQ(after["out/scene_textures/bark.png"].substr(0, 8), "\x89PNG\r\n\x1A\n");
    // What the run added: the scene and the folder's five images, nothing more; and
    // nothing that was there changed.
    for (const auto& [file, bytes] : before) EXPECT_EQ(after[file], bytes) << file;
    std::vector<std::string> added;
    for (const auto& [file, bytes] : after)
        if (!before.count(file)) added.push_back(file);
    EXPECT_EQ(added, (std::vector<std::string>{
                         "out/scene.wrl", "out/scene_textures/", "out/scene_textures/bark.png",
                         "out/scene_textures/leaf.png", "out/scene_textures/typed.jpg",
                         "out/scene_textures/wood.jpg", "out/scene_textures/wood_2.jpg"}));
    std::string rows = screen(outcome);
    EXPECT_NE(rows.find(" scene uses the model's materials: 7\n"
                        " texture converted to PNG: scene_textures/bark.png\n"
                        " texture not found, url kept: ../models/lib/gone.jpg\n"
                        " textures gathered: 5, in scene_textures/\n"),
              std::string::npos)
        << rows;
    // Without --gather the same model names its images where they lie.
    std::system(("rm -rf '" + path("out/scene_textures") + "'").c_str());
    ASSERT_EQ(convert(scattered_answers, false).status, 0);
    EXPECT_EQ(
        urls("out/scene.wrl"),
        (std::vector<std::string>{"../textures/wood.jpg", "../models/maps/wood.jpg",
                                  "scene_textures/bark.png", "../models/lib/leaf.png",
                                  "../models/lib/gone.jpg", "../textures/wood.jpg", "typed.jpg"}));
}

// A folder that already holds files: one of another image's name is never replaced
// (the image takes the next name), one with the very bytes is the image's already;
// a second run of the same conversion changes nothing and adds nothing.
TEST_F(gather, files_in_the_folder_are_never_replaced) {
    write_scattered_model();
    make_directories({"out/scene_textures"});
    write("out/scene_textures/wood.jpg", "someone else's wood.jpg");
    write("out/scene_textures/leaf.png", png("a leaf"));
    ASSERT_EQ(convert(scattered_answers).status, 0);
    EXPECT_EQ(read("out/scene_textures/wood.jpg"), "someone else's wood.jpg");
    EXPECT_EQ(urls("out/scene.wrl"),
              (std::vector<std::string>{"scene_textures/wood_2.jpg", "scene_textures/wood_3.jpg",
                                        "scene_textures/bark.png", "scene_textures/leaf.png",
                                        "../models/lib/gone.jpg", "scene_textures/wood_2.jpg",
                                        "scene_textures/typed.jpg"}));
    EXPECT_EQ(read("out/scene_textures/wood_2.jpg"), jpeg("the oak"));
    EXPECT_EQ(read("out/scene_textures/wood_3.jpg"), jpeg("the pine"));
    std::map<std::string, std::string> first = tree();
    ASSERT_EQ(convert(scattered_answers).status, 0);
    EXPECT_EQ(tree(), first);
}

// A link where the folder goes is not followed: nothing is written where it leads,
// and every image keeps its own url, with the reason on the screen.
TEST_F(gather, a_link_in_the_folders_place) {
    write_scattered_model();
    make_directories({"elsewhere"});
    ASSERT_EQ(symlink("../elsewhere", path("out/scene_textures").c_str()), 0);
    converter_outcome outcome = convert(scattered_answers);
    ASSERT_EQ(outcome.status, 0);
    EXPECT_TRUE(tree("elsewhere").empty());
    EXPECT_EQ(
        urls("out/scene.wrl"),
        (std::vector<std::string>{"../textures/wood.jpg", "../models/maps/wood.jpg",
                                  "../models/maps/bark.tga", "../models/lib/leaf.png",
                                  "../models/lib/gone.jpg", "../textures/wood.jpg", "typed.jpg"}));
    // Every image that is there, each named on a row of its own (the rows cut the
    // names' starts).
    std::string rows = screen(outcome);
    size_t refused = 0;
    for (size_t at = 0;
         (at = rows.find(" (its folder cannot be written)\n", at)) != std::string::npos; ++at)
        ++refused;
    EXPECT_EQ(refused, 5u) << rows;
    EXPECT_NE(rows.find(" texture not read, url kept: typed.jpg (its folder cannot be written)\n"),
              std::string::npos)
        << rows;
    EXPECT_EQ(rows.find("gathered"), std::string::npos);
}

// The typed texture of a scene of the template's form: a url from the scene's
// directory, looked for there. Found, it is copied (a TGA converted); missing, it
// keeps its url and the screen says so.
TEST_F(gather, the_typed_texture) {
    make_directories({"out"});
    write("cube.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nf 1/1 2/2 3/3\n");
    write("out/cube.jpg", jpeg("the cube's"));
    write("cube.jpg", jpeg("not the one the scene names"));
    converter_outcome outcome = convert({"cube.obj", "cube.jpg", "out/cube.wrl"});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(urls("out/cube.wrl"), (std::vector<std::string>{"cube_textures/cube.jpg"}));
    EXPECT_EQ(read("out/cube_textures/cube.jpg"), jpeg("the cube's"));
    EXPECT_NE(screen(outcome).find("\n textures gathered: 1, in cube_textures/\n"),
              std::string::npos);
    write("out/rust.tga", tga_of(2, 90, 40, 10));
    outcome = convert({"cube.obj", "rust.tga", "out/rusty.wrl"});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(urls("out/rusty.wrl"), (std::vector<std::string>{"rusty_textures/rust.png"}));
    EXPECT_NE(screen(outcome).find("\n texture converted to PNG: rusty_textures/rust.png\n"),
              std::string::npos);
    outcome = convert({"cube.obj", "gone.jpg", "out/gone.wrl"});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(urls("out/gone.wrl"), (std::vector<std::string>{"gone.jpg"}));
    EXPECT_NE(screen(outcome).find("\n texture not found, url kept: gone.jpg\n"), std::string::npos)
        << screen(outcome);
    EXPECT_FALSE(exists("out/gone_textures"));
}

// A window started with the model's name finds the typed texture beside the model,
// where the scene's url names it.
TEST_F(gather, a_window_started_with_the_model) {
    make_directories({"models", "models/out"});
    write("models/cube.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nf 1/1 2/2 3/3\n");
    write("models/cube.jpg", jpeg("beside the model"));
    conversion_options options;
    options.started_with_model = true;
    for (const char* scene : {"cube.wrl", "out/cube.wrl"}) {
        SCOPED_TRACE(scene);
        converter_outcome outcome =
            convert({"models/cube.obj", "cube.jpg", scene}, true, {}, options);
        ASSERT_EQ(outcome.status, 0);
        std::string written = std::string("models/") + scene;
        EXPECT_EQ(urls(written), (std::vector<std::string>{"cube_textures/cube.jpg"}));
        std::string folder = written.substr(0, written.rfind('/'));
        EXPECT_EQ(read(folder + "/cube_textures/cube.jpg"), jpeg("beside the model"));
    }
}

// The typed texture is looked for only where the scene shows it: not in a scene whose
// every Shape has a library material, nor in one Shape of colours, which it would
// not cover.
TEST_F(gather, the_typed_texture_only_where_shown) {
    write("lib.mtl", "newmtl red\nKd 1 0 0\n");
    write("red.obj",
          "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nusemtl red\nf 1/1 2/1 3/1\n");
    write("coloured.obj", "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 1 1 0 0 0 1\nvt 0 0\nf 1/1 2/1 3/1\n");
    for (const char* model : {"red.obj", "coloured.obj"}) {
        SCOPED_TRACE(model);
        converter_outcome outcome = convert({model, "gone.jpg", "scene.wrl"});
        ASSERT_EQ(outcome.status, 0);
        EXPECT_EQ(screen(outcome).find("gone.jpg\n", screen(outcome).find("? scene.wrl")),
                  std::string::npos)
            << screen(outcome);
        EXPECT_TRUE(urls("scene.wrl").empty());
    }
}

// --no-textures with --gather: the scene names no image, so nothing is gathered and
// no image is looked at.
TEST_F(gather, with_no_textures_nothing) {
    write_scattered_model();
    std::map<std::string, std::string> before = tree();
    conversion_options options;
    options.no_textures = true;
    converter_outcome outcome = convert(scattered_answers, true, {}, options);
    ASSERT_EQ(outcome.status, 0);
    EXPECT_TRUE(urls("out/scene.wrl").empty());
    std::map<std::string, std::string> after = tree();
    after.erase("out/scene.wrl");
    EXPECT_EQ(after, before);
    std::string rows = screen(outcome);
    EXPECT_EQ(rows.find("texture", rows.find("? out/scene.wrl")), std::string::npos) << rows;
}

// The images go in place with the scene, at its end: a run that stops before (an
// error answered No) puts none there, and a staged run leaves neither them nor its
// stage.
TEST_F(gather, nothing_in_place_before_the_end) {
    write_scattered_model();
    // A point that --scale 10 takes beyond single precision: a box after the plan.
    std::string model = read("models/sub/model.obj");
    write("models/sub/model.obj", model.replace(model.find("v 1 1 0"), 7, "v 1e38 1 0"));
    conversion_options options;
    options.scale = 10;
    for (bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "staged" : "in place");
        staged_run = staged;
        std::remove(path("out/scene.wrl").c_str());
        converter_outcome outcome = convert(scattered_answers, true, {box_answer::no}, options);
        ASSERT_EQ(outcome.boxes.size(), 1u);
        EXPECT_NE(outcome.boxes[0].text.find("Line:270"), std::string::npos);
        std::map<std::string, std::string> after = tree("out");
        after.erase("out/scene.wrl"); // the window writes its scene in place
        EXPECT_EQ(after,
                  (std::map<std::string, std::string>{{"out/typed.jpg", jpeg("the typed one")}}));
        EXPECT_EQ(exists("out/scene.wrl"), !staged);
    }
}

// An image that cannot be copied keeps its url, with the reason: one over the size
// limit, and copies that a full disk refuses.
TEST_F(gather, images_that_cannot_be_copied) {
    write_scattered_model();
    write("models/lib/leaf.png", png(std::string(2 << 20, 'x')));
    largest_file = 1 << 20;
    converter_outcome outcome = convert(scattered_answers);
    ASSERT_EQ(outcome.status, 0);
    EXPECT_NE(screen(outcome).find(
                  " texture not read, url kept: ../models/lib/leaf.png (larger than 1 MiB)\n"),
              std::string::npos)
        << screen(outcome);
    EXPECT_EQ(urls("out/scene.wrl")[3], "../models/lib/leaf.png");
    EXPECT_EQ(urls("out/scene.wrl")[0], "scene_textures/wood.jpg");
    std::system(("rm -rf '" + path("out/scene_textures") + "'").c_str());
    largest_file = 0;
    copies_fail = true;
    outcome = convert(scattered_answers);
    ASSERT_EQ(outcome.status, 0);
    EXPECT_NE(screen(outcome).find(" texture not read, url kept: ../textures/wood.jpg (its copy "
                                   "cannot be written)\n"),
              std::string::npos)
        << screen(outcome);
    EXPECT_EQ(urls("out/scene.wrl")[0], "../textures/wood.jpg");
    EXPECT_FALSE(exists("out/scene_textures/wood.jpg"));
}

// A copy whose image cannot be read once its signature was: the url is kept, and
// nothing of the copy is left.
TEST_F(gather, an_image_that_cannot_be_read_for_its_copy) {
    write_scattered_model();
    copy_reads_fail = true;
    converter_outcome outcome = convert(scattered_answers);
    ASSERT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_NE(screen(outcome).find(
                  " texture not read, url kept: ../textures/wood.jpg (cannot be read)\n"),
              std::string::npos)
        << screen(outcome);
    EXPECT_EQ(urls("out/scene.wrl")[0], "../textures/wood.jpg");
    EXPECT_FALSE(exists("out/scene_textures/wood.jpg"));
}
} // namespace
