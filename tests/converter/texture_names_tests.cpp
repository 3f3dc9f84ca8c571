// The names and the placing of converted images, through whole conversions: names
// unique by the PNG's own name, a file already in the folder never replaced (one
// with the very bytes kept instead), names within the system's 255 bytes, the same
// bytes from the same image, and the placing at the end failing cleanly (faults of
// the system's calls planted through the file layer's table).
#include "converter/host_image_png.h"
#include "runtime/files/host_files_posix.h"
#include "runtime/program/staged_output.h"
#include "tests/converter/harness.h"
#include "tests/converter/hostile_images.h"
#include "tests/converter/map_models.h"
#include "tests/converter/run_directory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Set before a run, read by the child's set-up.
int planted_rename_errno = 0, planted_link_errno = 0, planted_mkdir_errno = 0;
bool staged_run = false;

int planted_rename(int from_directory, const char* from, int to_directory, const char* to,
                   unsigned int flags) {
    if (planted_rename_errno != 0) {
        errno = planted_rename_errno;
        return -1;
    }
    return system_file_calls.rename_at(from_directory, from, to_directory, to, flags);
}

int planted_link(int from_directory, const char* from, int to_directory, const char* to,
                 int flags) {
    if (planted_link_errno != 0) {
        errno = planted_link_errno;
        return -1;
    }
    return system_file_calls.link_at(from_directory, from, to_directory, to, flags);
}

int planted_mkdir(int directory, const char* name, mode_t mode) {
    if (planted_mkdir_errno != 0) {
        errno = planted_mkdir_errno;
        return -1;
    }
    return system_file_calls.make_directory_at(directory, name, mode);
}

void set_up_child() {
    host_calls.rename_at = planted_rename;
    host_calls.link_at = planted_link;
    host_calls.make_directory_at = planted_mkdir;
    if (staged_run) set_output_staging(true);
}

class texture_names : public run_directory_test {
  protected:
    void SetUp() override {
        run_directory_test::SetUp();
        planted_rename_errno = planted_link_errno = planted_mkdir_errno = 0;
        staged_run = false;
    }

    // A model of a triangle per map, each map a material's, and a material of a colour.
    converter_outcome convert_maps(const std::vector<std::string>& maps,
                                   std::deque<box_answer> answers = {}) {
        maps_model m = model_of_maps("maps", maps);
        write("maps.mtl", m.library);
        write("maps.obj", m.model);
        converter_run run;
        run.directory = directory;
        run.answers = {"maps.obj", "typed.jpg", "scene.wrl"};
        run.box_answers = std::move(answers);
        run.child_setup = set_up_child;
        return run_converter(run);
    }

    // The urls of the scene, in the order of its Shapes.
    std::vector<std::string> urls() {
        std::string vrml = read("scene.wrl");
        std::vector<std::string> found;
        for (size_t at = 0; (at = vrml.find("url \"", at)) != std::string::npos; at += 5)
            found.push_back(vrml.substr(at + 5, vrml.find('"', at + 5) - at - 5));
        return found;
    }

    // The first pixel of a PNG, through ImageMagick's reader, as "r,g,b".
    std::string colour_of(const std::string& png) {
        std::string command =
            "convert '" + path(png) +
            "' -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:";
        std::string text;
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[64] = {};
            if (std::fgets(buffer, sizeof buffer, pipe)) text = buffer;
            pclose(pipe);
        }
        return text;
    }

    static std::string screen(const converter_outcome& outcome) {
        std::string text;
        for (const std::string& row : outcome.rows)
            text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
        return text;
    }
};

// Maps whose PNG names meet: c.tga and sub/c.tga both want c.png, and c_2.tga wants
// the c_2.png that the second would have taken by counting. Each image gets a name
// of its own, and each url shows its own image.
TEST_F(texture_names, names_never_clash) {
    mkdir(path("sub").c_str(), 0777);
    write("c.tga", tga_of(4, 255, 0, 0));
    write("sub/c.tga", tga_of(4, 0, 255, 0));
    write("c_2.tga", tga_of(4, 0, 0, 255));
    write("C.TGA", tga_of(4, 255, 255, 0));
    converter_outcome outcome = convert_maps({"c.tga", "sub/c.tga", "c_2.tga", "C.TGA"});
    ASSERT_EQ(outcome.status, 0);
    std::vector<std::string> found = urls();
    ASSERT_EQ(found.size(), 4u);
    std::map<std::string, int> uses;
    for (const std::string& url : found) ++uses[url];
    EXPECT_EQ(uses.size(), 4u) << read("scene.wrl");
    EXPECT_EQ(colour_of(found[0]), "255,0,0");
    EXPECT_EQ(colour_of(found[1]), "0,255,0");
    EXPECT_EQ(colour_of(found[2]), "0,0,255");
    EXPECT_EQ(colour_of(found[3]), "255,255,0");
}

// A model that keeps its own wood.png in the folder, beside the wood.tga it also
// uses: its file stays, byte for byte, and the converted image takes another name.
// A file there that holds the very PNG the run makes is kept and named: a second run
// of the same conversion changes nothing and adds nothing.
TEST_F(texture_names, files_in_the_folder_are_never_replaced) {
    mkdir(path("scene_textures").c_str(), 0777);
    write("scene_textures/wood.tga", tga_of(4, 200, 100, 0));
    write("scene_textures/wood.png", "the model's own wood.png");
    converter_outcome outcome =
        convert_maps({"scene_textures/wood.tga", "scene_textures/wood.png"});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(read("scene_textures/wood.png"), "the model's own wood.png");
    EXPECT_EQ(urls(),
              (std::vector<std::string>{"scene_textures/wood_2.png", "scene_textures/wood.png"}));
    EXPECT_EQ(colour_of("scene_textures/wood_2.png"), "200,100,0");
    std::string first_png = read("scene_textures/wood_2.png"), first_scene = read("scene.wrl");
    outcome = convert_maps({"scene_textures/wood.tga", "scene_textures/wood.png"});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(read("scene.wrl"), first_scene);
    EXPECT_EQ(read("scene_textures/wood_2.png"), first_png);
    EXPECT_FALSE(exists("scene_textures/wood_3.png"));
    // A link in the way is a name taken, never followed or replaced.
    std::remove(path("scene_textures/wood_2.png").c_str());
    ASSERT_EQ(symlink("elsewhere.png", path("scene_textures/wood_2.png").c_str()), 0);
    outcome = convert_maps({"scene_textures/wood.tga"});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(urls(), (std::vector<std::string>{"scene_textures/wood_3.png"}));
    struct stat info;
    ASSERT_EQ(lstat(path("scene_textures/wood_2.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// The same image gives the same PNG, byte for byte, whenever it is converted: no
// time stamps, no text of the moment.
TEST_F(texture_names, the_same_image_gives_the_same_bytes) {
    write("a.tga", tga_of(4, 10, 20, 30));
    ASSERT_EQ(convert_maps({"a.tga"}).status, 0);
    std::string first = read("scene_textures/a.png");
    ASSERT_GT(first.size(), 8u);
    std::remove(path("scene_textures/a.png").c_str());
    sleep(1); // a time stamp of seconds would differ now
    ASSERT_EQ(convert_maps({"a.tga"}).status, 0);
    EXPECT_EQ(read("scene_textures/a.png"), first);
    EXPECT_EQ(first.find("tIME"), std::string::npos);
    EXPECT_EQ(first.find("date:"), std::string::npos);
}

// Names of the longest a system takes: a map of 244 bytes converts, and a PNG name
// that would pass 255 bytes is cut to fit.
TEST_F(texture_names, names_within_255_bytes) {
    std::string long_name = std::string(240, 'a') + ".tga";
    std::string longest = std::string(251, 'b') + ".tga";
    mkdir(path("other").c_str(), 0777);
    write(long_name, tga_of(4, 1, 2, 3));
    write(longest, tga_of(4, 4, 5, 6));
    write("other/" + longest, tga_of(4, 7, 8, 9));
    converter_outcome outcome = convert_maps({long_name, longest, "other/" + longest});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    std::vector<std::string> found = urls();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], "scene_textures/" + std::string(240, 'a') + ".png");
    EXPECT_EQ(found[1], "scene_textures/" + std::string(251, 'b') + ".png");
    EXPECT_EQ(found[2], "scene_textures/" + std::string(249, 'b') + "_2.png");
    EXPECT_EQ(colour_of(found[2]), "7,8,9");
}

// Faults of the calls that put the images in place at the end. A file system that
// cannot rename without replacing is served by a link; any other failure is an error
// of the last step that names the image, and leaves nothing of the run in the folder.
TEST_F(texture_names, placing_faults) {
    write("a.tga", tga_of(4, 1, 1, 1));
    write("b.tga", tga_of(4, 2, 2, 2));
    struct row {
        const char* label;
        int rename_errno, link_errno, mkdir_errno;
        const char* box; // "" for none
    };
    const row rows[] = {
        {"no renaming without replacing", EINVAL, 0, 0, ""},
        {"no renaming without replacing, and no links", EINVAL, EPERM, 0,
         "Unhandled Error #70 / Line:222\nPermission denied\nContinue?"},
        {"a full disk", ENOSPC, 0, 0, "Unhandled Error #61 / Line:222\nDisk full\nContinue?"},
        {"a quota used up", EDQUOT, 0, 0, "Unhandled Error #61 / Line:222\nDisk full\nContinue?"},
        {"refused", EACCES, 0, 0, "Unhandled Error #70 / Line:222\nPermission denied\nContinue?"},
        {"another disk", EXDEV, 0, 0,
         "Unhandled Error #75 / Line:222\nPath/File access error\nContinue?"},
        {"the folder cannot be made", 0, 0, EACCES,
         "Unhandled Error #70 / Line:222\nPermission denied\nContinue?"},
        {"the folder cannot be made for lack of room", 0, 0, ENOSPC,
         "Unhandled Error #61 / Line:222\nDisk full\nContinue?"},
        {"a directory gone on the way", ENOENT, 0, 0,
         "Unhandled Error #76 / Line:222\nPath not found\nContinue?"},
        {"the name taken meanwhile", EEXIST, 0, 0,
         "Unhandled Error #58 / Line:222\nFile already exists\nContinue?"},
        {"the name taken meanwhile, where only links refuse to replace", EINVAL, EEXIST, 0,
         "Unhandled Error #58 / Line:222\nFile already exists\nContinue?"},
        {"too many links", EMLINK, 0, 0,
         "Unhandled Error #75 / Line:222\nPath/File access error\nContinue?"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::system(("rm -rf '" + path("scene_textures") + "'").c_str());
        planted_rename_errno = r.rename_errno;
        planted_link_errno = r.link_errno;
        planted_mkdir_errno = r.mkdir_errno;
        converter_outcome outcome = convert_maps({"a.tga", "b.tga"}, {box_answer::yes});
        EXPECT_EQ(outcome.status, 0);
        if (*r.box) {
            ASSERT_EQ(outcome.boxes.size(), 1u);
            EXPECT_EQ(outcome.boxes[0].title + " / " + outcome.boxes[0].text, r.box);
            EXPECT_FALSE(exists("scene_textures/a.png") || exists("scene_textures/b.png"));
        } else {
            EXPECT_TRUE(outcome.boxes.empty());
            EXPECT_EQ(colour_of("scene_textures/b.png"), "2,2,2");
        }
        // Nothing of the stage is left beside the scene.
        EXPECT_EQ(std::system(("test -z \"$(ls -A '" + directory + "' | grep '^\\.')\"").c_str()),
                  0);
    }
}

// Faults of the rename that puts a batch run's scene in place, through the one table
// of host results: the error names the scene, and the earlier scene stays.
TEST_F(texture_names, placing_the_scene_faults) {
    struct row {
        const char* label;
        int rename_errno;
        const char* box;
    };
    const row rows[] = {
        {"a full disk", ENOSPC, "Unhandled Error #61 / Line:222\nDisk full\nContinue?"},
        {"refused", EPERM, "Unhandled Error #70 / Line:222\nPermission denied\nContinue?"},
        {"a busy scene", EBUSY, "Unhandled Error #70 / Line:222\nPermission denied\nContinue?"},
        {"a directory in the scene's place", EISDIR,
         "Unhandled Error #70 / Line:222\nPermission denied\nContinue?"},
        {"a directory, not empty, in the scene's place", ENOTEMPTY,
         "Unhandled Error #70 / Line:222\nPermission denied\nContinue?"},
        {"a directory gone on the way", ENOTDIR,
         "Unhandled Error #76 / Line:222\nPath not found\nContinue?"},
        {"another disk", EXDEV,
         "Unhandled Error #75 / Line:222\nPath/File access error\nContinue?"},
        {"a fault", EIO, "Unhandled Error #75 / Line:222\nPath/File access error\nContinue?"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        write("scene.wrl", "the earlier scene");
        staged_run = true;
        planted_rename_errno = r.rename_errno;
        converter_outcome outcome = convert_maps({}, {box_answer::yes});
        EXPECT_EQ(outcome.status, 0);
        ASSERT_EQ(outcome.boxes.size(), 1u);
        EXPECT_EQ(outcome.boxes[0].title + " / " + outcome.boxes[0].text, r.box);
        EXPECT_EQ(read("scene.wrl"), "the earlier scene");
        EXPECT_EQ(std::system(("test -z \"$(ls -A '" + directory + "' | grep '^\\.')\"").c_str()),
                  0);
    }
}
} // namespace
