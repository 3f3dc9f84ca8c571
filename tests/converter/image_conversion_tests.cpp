// Texture images converted by the image helper, through whole conversions: good
// images of every format keep their pixels, the largest images the limits allow are
// converted within a small converter, and an image that makes the helper crash, end
// the process, hang or outlast its time ends as " texture not read" for that image
// alone, with the reason, no helper left behind and nothing left in TMPDIR.
#include "converter/host_image_png.h"
#include "converter/texture_images.h"
#include "tests/converter/harness.h"
#include "tests/converter/hostile_images.h"
#include "tests/converter/map_models.h"
#include "tests/converter/run_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Set before a run, read by the child's set-up.
std::string child_tmpdir, child_helper, child_library, child_misbehaviour;
double child_seconds_each = 0, child_seconds_in_all = 0;

void set_up_child() {
    setenv("TMPDIR", child_tmpdir.c_str(), 1);
    if (!child_helper.empty()) host_set_image_helper(child_helper);
    if (!child_library.empty()) setenv("LD_LIBRARY_PATH", child_library.c_str(), 1);
    if (!child_misbehaviour.empty()) setenv("FAKE_MAGICK", child_misbehaviour.c_str(), 1);
    if (child_seconds_each > 0) texture_image_limits().each.seconds = child_seconds_each;
    if (child_seconds_in_all > 0) texture_image_limits().seconds_in_all = child_seconds_in_all;
}

class image_conversion : public run_directory_test {
  protected:
    void SetUp() override {
        run_directory_test::SetUp();
        child_tmpdir = path("tmp");
        mkdir(child_tmpdir.c_str(), 0777);
        child_helper = child_library = child_misbehaviour = "";
        child_seconds_each = child_seconds_in_all = 0;
    }

    // A model of one triangle per image, each image a material's map, and one more
    // material of a colour, so that the scene is one of materials.
    converter_outcome convert_images(const std::vector<std::string>& images) {
        maps_model m = model_of_maps("images", images);
        write("images.mtl", m.library);
        write("images.obj", m.model);
        converter_run run;
        run.directory = directory;
        run.answers = {"images.obj", "typed.jpg", "scene.wrl"};
        run.child_setup = set_up_child;
        auto start = std::chrono::steady_clock::now();
        converter_outcome outcome = run_converter(run);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return outcome;
    }

    static std::string screen(const converter_outcome& outcome) {
        std::string text;
        for (const std::string& row : outcome.rows)
            text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
        return text;
    }

    // The run ended as a good one, with no helper and no disk cache left.
    void expect_clean_end(const converter_outcome& outcome) {
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(outcome.boxes.empty());
        EXPECT_EQ(outcome.children_left, 0);
        EXPECT_EQ(entries_in(child_tmpdir), 0) << "left in TMPDIR";
        EXPECT_NE(screen(outcome).find("\n Done !\n"), std::string::npos) << screen(outcome);
    }

    static int entries_in(const std::string& folder) {
        int count = 0;
        if (DIR* listing = opendir(folder.c_str())) {
            while (dirent* entry = readdir(listing)) count += entry->d_name[0] != '.';
            closedir(listing);
        }
        return count;
    }

    // The PNG's pixels as RGBA bytes, through ImageMagick's own reader.
    std::string rgba_of(const std::string& png) {
        std::string command = "convert '" + path(png) + "' -depth 8 rgba:-";
        std::string pixels;
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[65536];
            for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                pixels.append(buffer, got);
            pclose(pipe);
        }
        return pixels;
    }

    std::string identify(const std::string& png) {
        std::string command = "identify -format '%wx%h' '" + path(png) + "'";
        std::string text;
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256] = {};
            if (std::fgets(buffer, sizeof buffer, pipe)) text = buffer;
            pclose(pipe);
        }
        return text;
    }

    double seconds = 0;
};

// Each good image of the set comes out as a PNG of its own pixels.
TEST_F(image_conversion, good_images_keep_their_pixels) {
    std::vector<std::string> names;
    for (const hostile_image& image : hostile_image_set(false))
        if (image.name.rfind("good", 0) == 0 && image.outcome == "converted") {
            write(image.name, image.bytes);
            names.push_back(image.name);
        }
    converter_outcome outcome = convert_images(names);
    expect_clean_end(outcome);
    // The Shapes come in the order of the materials, each url naming its image's PNG.
    std::string vrml = read("scene.wrl");
    std::vector<std::string> urls;
    for (size_t at = 0; (at = vrml.find("url \"", at)) != std::string::npos; at += 5)
        urls.push_back(vrml.substr(at + 5, vrml.find('"', at + 5) - at - 5));
    ASSERT_EQ(urls.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        SCOPED_TRACE(name);
        const std::string& png = urls[i];
        ASSERT_EQ(png.rfind("scene_textures/", 0), 0u);
        std::string pixels = rgba_of(png);
        ASSERT_EQ(pixels.size(), 24u * 16 * 4);
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                rgba want = hostile_pixel(x, y);
                if (name == "good.gif") want = {want.r, want.r, want.r, 255}; // grey palette
                if (name == "good.webp") want = {200, 0, 0, 255};             // one colour
                const unsigned char* got =
                    reinterpret_cast<const unsigned char*>(pixels.data()) + (y * 24 + x) * 4;
                wrong +=
                    got[0] != want.r || got[1] != want.g || got[2] != want.b || got[3] != want.a;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The largest images the limits allow are converted, and the converter itself stays
// small: ImageMagick decodes them in the helper, only the first of 2,000 frames.
TEST_F(image_conversion, largest_images_convert_outside_the_converter) {
    std::vector<std::string> names;
    for (const hostile_image& image : hostile_image_set(true))
        if (image.name == "flat_8192.tga" || image.name == "flat_8192.webp" ||
            image.name == "frames.gif" || image.name == "wide.tga") {
            write(image.name, image.bytes);
            names.push_back(image.name);
        }
    ASSERT_EQ(names.size(), 4u);
    converter_outcome outcome = convert_images(names);
    expect_clean_end(outcome);
    std::string rows = screen(outcome);
    for (const char* png : {"flat_8192.png", "flat_8192_2.png", "frames.png", "wide.png"})
        EXPECT_NE(rows.find(std::string(" texture converted to PNG: scene_textures/") + png),
                  std::string::npos)
            << rows;
    EXPECT_EQ(identify("scene_textures/flat_8192.png"), "8192x8192");
    EXPECT_EQ(identify("scene_textures/wide.png"), "16000x4096");
    EXPECT_EQ(identify("scene_textures/frames.png"), "64x64");
    std::string corner = rgba_of("scene_textures/frames.png").substr(0, 4);
    EXPECT_EQ(corner, std::string("\0\0\0\xFF", 4)); // the first frame's first pixel
    ASSERT_GT(outcome.peak_kb_after, 0);
    EXPECT_LT(outcome.peak_kb_after - outcome.peak_kb_before, 64 * 1024)
        << "the converter's own memory grew by " << outcome.peak_kb_after - outcome.peak_kb_before
        << " kB";
}

// A stand-in helper, a shell script: what it does, and the file where it notes its
// process id.
std::string stand_in_helper(const std::string& directory, const std::string& name,
                            const std::string& body) {
    std::string script = directory + "/" + name;
    std::FILE* file = std::fopen(script.c_str(), "w");
    std::fprintf(file, "#!/bin/sh\necho $$ >> '%s/helper_pids'\n%s\n", directory.c_str(),
                 body.c_str());
    std::fclose(file);
    chmod(script.c_str(), 0755);
    return script;
}

// The bytes of the image of the set named `name`.
std::string set_image(const std::string& name) {
    for (const hostile_image& image : hostile_image_set(false))
        if (image.name == name) return image.bytes;
    return "";
}

bool process_exists(const std::string& id) {
    struct stat info;
    return stat(("/proc/" + id).c_str(), &info) == 0;
}

// A helper that crashes, ends without a word, never ends, or is missing: each image
// ends as not read with the reason, the helper is gone, and the run goes on.
TEST_F(image_conversion, a_helper_that_fails_costs_one_image) {
    for (const hostile_image& image : hostile_image_set(false))
        if (image.name == "good.tga" || image.name == "good.bmp") write(image.name, image.bytes);
    struct row {
        const char* label;
        std::string body; // of the stand-in helper; empty: no helper at that path
        const char* reason;
    };
    const row rows[] = {
        {"a crash", "kill -SEGV $$", "the decoder failed"},
        {"an end without a word", "exit 0", "the decoder failed"},
        {"a verdict it cannot give", "echo fine >&3", "the decoder failed"},
        {"no end", "exec sleep 1000", "took over 1 s"},
        {"an end of its status pipe, and no end", "exec 3>&-; exec sleep 1000", "took over 1 s"},
        {"no helper", "", "the image converter is missing"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::remove(path("helper_pids").c_str());
        child_helper =
            r.body.empty() ? path("nothere") : stand_in_helper(directory, "helper.sh", r.body);
        child_seconds_each = 1;
        converter_outcome outcome = convert_images({"good.tga", "good.bmp"});
        expect_clean_end(outcome);
        std::string rows_text = screen(outcome);
        for (const char* name : {"good.tga", "good.bmp"})
            EXPECT_NE(rows_text.find(std::string(" texture not read, url kept: ") + name + " (" +
                                     r.reason + ")"),
                      std::string::npos)
                << rows_text;
        EXPECT_LT(seconds, 20);
        std::string pids = read("helper_pids");
        for (size_t at = 0, end; (end = pids.find('\n', at)) != std::string::npos; at = end + 1)
            EXPECT_FALSE(process_exists(pids.substr(at, end - at))) << pids.substr(at, end - at);
    }
}

// All the images of a run share one time: once it is used up, the rest are not
// converted, each with its note, and the run ends soon after.
TEST_F(image_conversion, images_share_a_time_of_their_own) {
    write("a.tga", set_image("good.tga"));
    for (const char* name : {"b.tga", "c.tga", "d.tga"}) write(name, read("a.tga"));
    child_helper = stand_in_helper(directory, "helper.sh", "exec sleep 1000");
    child_seconds_each = 1;
    child_seconds_in_all = 1.5;
    converter_outcome outcome = convert_images({"a.tga", "b.tga", "c.tga", "d.tga"});
    expect_clean_end(outcome);
    std::string rows = screen(outcome);
    EXPECT_NE(rows.find(" texture not read, url kept: a.tga (took over 1 s)\n"
                        " texture not read, url kept: b.tga (no time left for images)\n"
                        " texture not read, url kept: c.tga (no time left for images)\n"
                        " texture not read, url kept: d.tga (no time left for images)\n"),
              std::string::npos)
        << rows;
    EXPECT_LT(seconds, 10);
}

// The close box while an image converts ends the run at once, helper and all.
TEST_F(image_conversion, the_close_box_ends_a_conversion) {
    write("a.tga", set_image("good.tga"));
    child_helper = stand_in_helper(directory, "helper.sh", "exec sleep 1000");
    write("images.mtl", "newmtl a\nmap_Kd a.tga\nnewmtl b\nKd 1 0 0\n");
    write("images.obj", "mtllib images.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
                        "usemtl a\nf 1/1 2/2 3/3\nusemtl b\nf 1/1 2/2 3/3\n");
    converter_run run;
    run.directory = directory;
    run.answers = {"images.obj", "typed.jpg", "scene.wrl"};
    run.child_setup = set_up_child;
    run.close_when_made = path("helper_pids"); // the helper is running
    auto start = std::chrono::steady_clock::now();
    converter_outcome outcome = run_converter(run);
    double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(outcome.ended_by_close);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_LT(taken, 10);
    std::string pids = read("helper_pids");
    ASSERT_FALSE(pids.empty()) << "the helper never started";
    EXPECT_FALSE(process_exists(pids.substr(0, pids.find('\n'))));
    EXPECT_EQ(entries_in(child_tmpdir), 0);
}

// ImageMagick itself misbehaving, through a stand-in for its library: a fatal error
// that would end the process by exit() or through the handler, a crash, a hang.
TEST_F(image_conversion, the_library_cannot_end_the_converter) {
    child_library = QF_FAKE_MAGICK_DIRECTORY;
    for (const hostile_image& image : hostile_image_set(false))
        if (image.name == "good.tga") write(image.name, image.bytes);
    struct row {
        const char* misbehaviour;
        const char* note;
    };
    const row rows[] = {
        {"exit", " texture not read, url kept: good.tga (the decoder failed)"},
        {"fatal", " texture not read, url kept: good.tga (the decoder failed)"},
        {"abort", " texture not read, url kept: good.tga (the decoder failed)"},
        {"hang", " texture not read, url kept: good.tga (took over 1 s)"},
        {"none", " texture converted to PNG: scene_textures/good.png"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.misbehaviour);
        child_misbehaviour = r.misbehaviour;
        child_seconds_each = 1;
        converter_outcome outcome = convert_images({"good.tga"});
        expect_clean_end(outcome);
        EXPECT_NE(screen(outcome).find(r.note), std::string::npos) << screen(outcome);
        std::remove(path("scene_textures/good.png").c_str());
    }
}
} // namespace
