// Whole conversions of models with materials: a Shape per material group with the
// library's colours and textures, textures converted where viewers need it, and every
// model that does not qualify written exactly as without its libraries; hostile
// libraries and texture folders neither stop nor misdirect a conversion.
#include "runtime/files/host_files_posix.h"
#include "tests/converter/harness.h"
#include "tests/converter/run_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iconv.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each test puts its libraries, images and model into the run's directory, runs whole conversions
// in a child process through `convert`, and then judges what is left: the written scene, the rows
// of the final screen and the boxes shown. The paths given to the converter are relative, since
// the child moves to that directory before any answer is typed.
class material_conversion : public run_directory_test {
  protected:
    // Types the model, the texture name and the scene file, in the order the converter asks for
    // them. `typed.jpg` is never created here; it matters only as the url of faces without a known
    // material. With no box answers given, an unexpected box gets OK or No and still shows up in
    // `outcome.boxes`.
    converter_outcome convert(const std::string& obj, const std::string& vrml,
                              std::deque<box_answer> answers = {}) {
        converter_run run;
        run.directory = directory;
        run.answers = {obj, "typed.jpg", vrml};
        run.box_answers = std::move(answers);
        return run_converter(run);
    }
    // The final screen's rows without their trailing blanks, as one text.
    static std::string screen(const converter_outcome& outcome) {
        std::string text;
        // For a blank row `find_last_not_of` gives npos, and npos + 1 wraps to 0, so the row
        // becomes an empty line. Each row keeps its own line end, which lets a search text span
        // several notes and so check their order and that nothing stands between them.
        for (const std::string& row : outcome.rows)
            text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
        return text;
    }
};

std::string crlf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Four points of a square and its texture points, then the faces given.
std::string square_model(const std::vector<std::string>& faces) {
    // Point n and texture point n belong to the same corner, so faces write `3/3` and both index
    // lists come out alike. `faces` may also hold `mtllib` and `usemtl` lines; they all follow the
    // points.
    std::vector<std::string> lines = {"v 0 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0",
                                      "vt 0 0",  "vt 1 0",  "vt 1 1",  "vt 0 1"};
    lines.insert(lines.end(), faces.begin(), faces.end());
    return crlf(lines);
}

TEST_F(material_conversion, shape_per_group_in_first_use_order) {
    write("lib.mtl", "# colours\nnewmtl red\nKd 1 0 0\nKs 0.5 0.5 0.5\nNs 64\n"
                     "newmtl wood\nKd 1 1 1\nmap_Kd -s 2 1 maps\\wood.jpg\n");
    mkdir(path("maps").c_str(), 0777);
    write("maps/wood.jpg", "\xFF\xD8\xFF\xE0 not decoded: the signature is enough");
    write("model.obj",
          square_model({"mtllib lib.mtl", "f 1/1 2/2 3/3", "usemtl wood", "f 1/1 3/3 4/4",
                        "usemtl red", "f 4/4 1/1 2/2", "usemtl wood", "f 2/2 3/3 4/4"}));
    converter_outcome outcome = convert("model.obj", "model.wrl");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    // Each Shape holds the points and texture points its faces use, in the model's
    // order, and its indices count in them; no list ends with a point of its own.
    std::vector<std::string> expected = {
        "#VRML V2.0 utf8", "# converter QUILLFORM by Arvendel arvendel@quillform.example", " ",
        "Group {", "children [",
        // Faces before any usemtl: the template's look and the typed texture.
        "Shape {", "appearance", "Appearance {", "material", "Material {", "", "diffuseColor 1 1 1",
        "specularColor 0.8 0.8 0.8", "}", "texture", "ImageTexture {", "url \"typed.jpg\"", "}",
        "}", "geometry", "IndexedFaceSet {", "coord", "Coordinate {", "point [", "0 0 0,", "1 0 0,",
        "1 1 0,", "]", "}", "texCoord", "TextureCoordinate {", "point [", "0.0000 1.0000,",
        "1.0000 1.0000,", "1.0000 0.0000,", "]", "}", "solid FALSE", "creaseAngle 0.5",
        "coordIndex [", " 0 ,  1 ,  2 , -1,", "]", "texCoordIndex [", " 0 ,  1 ,  2 , -1,", "]",
        "}", "}",
        // wood: its two runs in file order, the texture as the map says on points
        // written with v as 1 - v.
        "Shape {", "appearance", "Appearance {", "material", "Material {", "diffuseColor 1 1 1",
        "}", "texture", "ImageTexture {", "url \"maps/wood.jpg\"", "}", "textureTransform",
        "TextureTransform {", "scale 2 -1", "translation 0 -1", "}", "}", "geometry",
        "IndexedFaceSet {", "coord", "Coordinate {", "point [", "0 0 0,", "1 0 0,", "1 1 0,",
        "0 1 0,", "]", "}", "texCoord", "TextureCoordinate {", "point [", "0.0000 1.0000,",
        "1.0000 1.0000,", "1.0000 0.0000,", "0.0000 0.0000,", "]", "}", "solid FALSE",
        "creaseAngle 0.5", "coordIndex [", " 0 ,  2 ,  3 , -1,", " 1 ,  2 ,  3 , -1,", "]",
        "texCoordIndex [", " 0 ,  2 ,  3 , -1,", " 1 ,  2 ,  3 , -1,", "]", "}", "}",
        // red: colours only; of the model's points 1, 2 and 4.
        "Shape {", "appearance", "Appearance {", "material", "Material {", "diffuseColor 1 0 0",
        "specularColor 0.5 0.5 0.5", "shininess 0.5", "}", "}", "geometry", "IndexedFaceSet {",
        "coord", "Coordinate {", "point [", "0 0 0,", "1 0 0,", "0 1 0,", "]", "}", "texCoord",
        "TextureCoordinate {", "point [", "0.0000 1.0000,", "1.0000 1.0000,", "0.0000 0.0000,", "]",
        "}", "solid FALSE", "creaseAngle 0.5", "coordIndex [", " 2 ,  0 ,  1 , -1,", "]",
        "texCoordIndex [", " 2 ,  0 ,  1 , -1,", "]", "}", "}", "]", "}"};
    EXPECT_EQ(lines_of(read("model.wrl")), expected);
    std::string rows = screen(outcome);
    EXPECT_NE(rows.find(" scene uses the model's materials: 2\n insert geometry points\n"),
              std::string::npos)
        << rows;
    EXPECT_FALSE(exists("model_textures")); // nothing needed converting
}

// Models that say nothing of their look, whatever libraries they name, are written
// byte for byte as without them.
TEST_F(material_conversion, other_models_as_without_libraries) {
    write("lib.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    write("other.mtl", "newmtl green\nKd 0 1 0\n");
    mkdir(path("folder.mtl").c_str(), 0777);
    mkfifo(path("fifo.mtl").c_str(), 0666);
    // A newmtl whose name runs on for 64 MiB of zero bytes: a line cut at 64 KiB.
    write("huge.mtl", "# made by hand\nnewmtl ");
    ASSERT_EQ(truncate(path("huge.mtl").c_str(), 64 << 20), 0);
    // One byte over the largest library read: its materials count for nothing, though
    // they stand at its start.
    write("over.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    ASSERT_EQ(truncate(path("over.mtl").c_str(), (64 << 20) + 1), 0);
    const std::vector<std::string> two_groups = {"usemtl red", "f 1/1 2/2 3/3", "usemtl blue",
                                                 "f 1/1 3/3 4/4"};
    struct row {
        const char* name;
        std::vector<std::string> faces;
        const char* note; // the screen's note, "" for none
    };
    std::vector<row> rows = {
        {"no library", {"usemtl red", "f 1/1 2/2 3/3", "usemtl blue", "f 1/1 3/3 4/4"}, ""},
        {"missing library", {"mtllib none.mtl"}, " material library not read: none.mtl"},
        {"directory", {"mtllib folder.mtl"}, " material library not read: folder.mtl"},
        {"fifo", {"mtllib fifo.mtl"}, " material library not read: fifo.mtl"},
        {"device", {"mtllib /dev/zero"}, " material library not read: /dev/zero"},
        {"no material defined", {"mtllib other.mtl"}, ""},
        {"huge library", {"mtllib huge.mtl"}, ""},
        {"library over the limit", {"mtllib over.mtl"}, " material library not read: over.mtl"},
        // A file of the system's own that tells no size and never ends.
        {"endless library",
         {"mtllib /proc/self/pagemap"},
         " material library not read: /proc/self/pagemap"},
    };
    for (row& r : rows)
        if (r.faces.size() == 1)
            r.faces.insert(r.faces.end(), two_groups.begin(), two_groups.end());
    write("plain.obj", square_model({"f 1/1 2/2 3/3", "f 1/1 3/3 4/4"}));
    convert("plain.obj", "plain.wrl");
    std::string plain = read("plain.wrl");
    ASSERT_FALSE(plain.empty());
    for (const row& r : rows) {
        write("model.obj", square_model(r.faces));
        converter_outcome outcome = convert("model.obj", "model.wrl");
        EXPECT_EQ(outcome.status, 0) << r.name;
        EXPECT_TRUE(outcome.boxes.empty()) << r.name;
        EXPECT_EQ(read("model.wrl"), plain) << r.name;
        std::string text = screen(outcome);
        EXPECT_EQ(text.find("materials"), std::string::npos) << r.name;
        if (*r.note)
            EXPECT_NE(text.find(std::string(r.note) + "\n insert geometry points"),
                      std::string::npos)
                << r.name << "\n"
                << text;
        else
            EXPECT_EQ(text.find("library"), std::string::npos) << r.name;
    }
}

// A library whose read fails after its first 64 KiB: its materials, all defined in
// that first part, count for nothing.
ssize_t pread_failing_past_the_start(int handle, void* buffer, size_t count, off_t offset) {
    if (offset >= 64 * 1024) {
        errno = EIO;
        return -1;
    }
    return system_file_calls.pread(handle, buffer, count, offset);
}

void fail_reads_past_the_start() {
    host_calls.pread = pread_failing_past_the_start;
}

TEST_F(material_conversion, library_that_fails_midway_gives_nothing) {
    write("lib.mtl",
          "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n# " + std::string(100 * 1024, 'x') + "\n");
    write("plain.obj", square_model({"f 1/1 2/2 3/3", "f 1/1 3/3 4/4"}));
    convert("plain.obj", "plain.wrl");
    write("model.obj", square_model({"mtllib lib.mtl", "usemtl red", "f 1/1 2/2 3/3", "usemtl blue",
                                     "f 1/1 3/3 4/4"}));
    converter_run run;
    run.directory = directory;
    run.answers = {"model.obj", "typed.jpg", "model.wrl"};
    run.child_setup = fail_reads_past_the_start;
    converter_outcome outcome = run_converter(run);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(read("model.wrl"), read("plain.wrl"));
    EXPECT_NE(screen(outcome).find(" material library not read: lib.mtl\n"), std::string::npos)
        << screen(outcome);
}

TEST_F(material_conversion, colours_without_texture_points_need_none) {
    write("lib.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n");
    // The faces give point indices alone and neither material has a map, so nothing in the scene
    // calls for texture points.
    write("model.obj", crlf({"mtllib lib.mtl", "v 0 0 0", "v 1 0 0", "v 1 1 0", "usemtl red",
                             "f 1 2 3", "usemtl blue", "f 3 2 1"}));
    converter_outcome outcome = convert("model.obj", "model.wrl");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty()); // no texture points read, so no 62
    std::string vrml = read("model.wrl");
    EXPECT_EQ(vrml.find("texCoord"), std::string::npos);
    EXPECT_EQ(vrml.find("TextureCoordinate"), std::string::npos);
    // The last face, `f 3 2 1`, comes out as 2, 1, 0. After its list only the face set, the Shape,
    // the children and the Group are closed, which leaves no room for a `texCoordIndex`.
    EXPECT_NE(vrml.find("coordIndex [\r\n 2 ,  1 ,  0 , -1,\r\n]\r\n}\r\n}\r\n]\r\n}\r\n"),
              std::string::npos);
    EXPECT_EQ(screen(outcome).find(" insert texture"), std::string::npos);
}

// A call of the file services made to fail on one file of the model's (by the end of
// its name), in the child that converts; the calls before it of that entry on that
// file work. Set before a run, read by the child's set-up.
struct named_failure {
    const char* call = "";
    const char* name = "";
    int skip = 0;
    int error = 0;
    bool strikes(const char* entry, std::string_view path) {
        if (std::string_view(call) != entry || !path.ends_with(name)) return false;
        if (skip-- > 0) return false;
        errno = error;
        return true;
    }
};
named_failure planned_file_failure;

void fail_calls_on_a_named_file() {
    host_calls.open = [](const char* path, int flags, mode_t mode) {
        return planned_file_failure.strikes("open", path)
                   ? -1
                   : system_file_calls.open(path, flags, mode);
    };
    host_calls.open_at = [](int directory, const char* name, int flags, mode_t mode) {
        return planned_file_failure.strikes("open_at", name)
                   ? -1
                   : system_file_calls.open_at(directory, name, flags, mode);
    };
    host_calls.make_temporary_directory = [](char* path_template) {
        return planned_file_failure.strikes("make_temporary_directory", "XXXXXX")
                   ? nullptr
                   : system_file_calls.make_temporary_directory(path_template);
    };
}

// The model's neighbouring files through the host edge for files: each call that reads
// a library or an image, or stages its PNG, made to fail, and what the screen tells
// then; the scene is written either way, and no box shows.
TEST_F(material_conversion, the_model_s_files_when_calls_fail) {
    // A TGA of 4 x 2 pixels, which is converted to PNG.
    std::string tga(18, '\0');
    tga[2] = 2, tga[12] = 4, tga[14] = 2, tga[16] = 24, tga[17] = 0x20;
    for (int i = 0; i < 8; ++i) tga += "\x10\x20\x30";
    write("wood.tga", tga);
    write("lib.mtl", "newmtl wood\nmap_Kd wood.tga\n");
    write("model.obj", square_model({"mtllib lib.mtl", "usemtl wood", "f 1/1 2/2 3/3"}));
    struct row {
        const char* label;
        named_failure failure;
        const char* note;
    } rows[] = {
        {"nothing fails", {}, " texture converted to PNG: scene_textures/wood.png\n"},
        {"the library cannot be opened",
         {"open", "lib.mtl", 0, EACCES},
         " material library not read: lib.mtl\n"},
        {"the image cannot be opened",
         {"open", "wood.tga", 0, EACCES},
         " texture not read, url kept: wood.tga (cannot be read)\n"},
        {"the image opens for its signature, not for its conversion",
         {"open", "wood.tga", 1, EMFILE},
         " texture not read, url kept: wood.tga (cannot be decoded)\n"},
        {"no stage beside the scene",
         {"make_temporary_directory", "", 0, ENOSPC},
         " texture not read, url kept: wood.tga (its folder cannot be written)\n"},
        {"no file for the PNG in the stage",
         {"open_at", ".part", 0, EDQUOT},
         " texture not read, url kept: wood.tga (its folder cannot be written)\n"},
    };
    for (const row& r : rows) {
        std::remove(path("scene_textures/wood.png").c_str());
        planned_file_failure = r.failure;
        converter_run run;
        run.directory = directory;
        run.answers = {"model.obj", "typed.jpg", "scene.wrl"};
        run.child_setup = fail_calls_on_a_named_file;
        converter_outcome outcome = run_converter(run);
        EXPECT_EQ(outcome.status, 0) << r.label;
        EXPECT_TRUE(outcome.boxes.empty()) << r.label;
        EXPECT_NE(read("scene.wrl").find("#VRML V2.0 utf8"), std::string::npos) << r.label;
        EXPECT_NE(screen(outcome).find(r.note), std::string::npos) << r.label << "\n"
                                                                   << screen(outcome);
        EXPECT_EQ(exists("scene_textures/wood.png"), r.label == std::string("nothing fails"))
            << r.label;
    }
}

TEST_F(material_conversion, textures_converted_missing_and_undecodable) {
    ASSERT_EQ(std::system(("cd '" + directory +
                           "' && convert -size 8x4 xc:red -alpha set -channel A -evaluate set 50% "
                           "bark.tif && printf 'not an image' > broken.tga")
                              .c_str()),
              0);
    write("lib.mtl", "newmtl bark\nmap_Kd bark.tif\nnewmtl bark2\nmap_Kd -clamp on bark.tif\n"
                     "newmtl gone\nmap_Kd gone.jpg\nnewmtl broken\nmap_Kd broken.tga\n");
    write("model.obj", square_model({"mtllib lib.mtl", "usemtl bark", "f 1/1 2/2 3/3",
                                     "usemtl gone", "f 1/1 3/3 4/4", "usemtl broken",
                                     "f 2/2 3/3 4/4", "usemtl bark2", "f 1/1 2/2 4/4"}));
    mkdir(path("out").c_str(), 0777);
    converter_outcome outcome = convert("model.obj", "out/scene.wrl");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    std::string png = read("out/scene_textures/bark.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
    std::string identify;
    {
        std::string command =
            "identify -format '%wx%h %[channels]' '" + path("out/scene_textures/bark.png") + "'";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char text[64] = {};
        identify = std::fgets(text, sizeof text, pipe) ? text : "";
        pclose(pipe);
    }
    EXPECT_EQ(identify, "8x4 srgba"); // the alpha channel kept
    std::string vrml = read("out/scene.wrl");
    // One conversion for the two materials that name the image.
    size_t first = vrml.find("url \"scene_textures/bark.png\"");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(vrml.find("url \"scene_textures/bark.png\"\r\nrepeatS FALSE\r\nrepeatT FALSE\r\n"),
              std::string::npos);
    EXPECT_NE(vrml.find("url \"../gone.jpg\""), std::string::npos);
    EXPECT_NE(vrml.find("url \"../broken.tga\""), std::string::npos);
    EXPECT_FALSE(exists("out/scene_textures/bark_2.png"));
    std::string rows = screen(outcome);
    EXPECT_NE(rows.find(" scene uses the model's materials: 4\n"
                        " texture converted to PNG: scene_textures/bark.png\n"
                        " texture not found, url kept: ../gone.jpg\n"
                        " texture not read, url kept: ../broken.tga (not a TGA image)\n"),
              std::string::npos)
        << rows;
}

// Whether `text` is valid UTF-8, as the system's own converter judges it.
bool valid_utf8(const std::string& text) {
    iconv_t converter = iconv_open("UTF-8", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = text, out(text.size() * 4 + 16, '\0');
    char* from = in.data();
    char* to = out.data();
    size_t from_left = in.size(), to_left = out.size();
    bool valid = iconv(converter, &from, &from_left, &to, &to_left) != static_cast<size_t>(-1);
    iconv_close(converter);
    return valid && from_left == 0;
}

// Texture names are bytes: one that is not UTF-8 (a Latin-1 name) and the characters
// a url reserves become %XX in the url, so that the scene stays valid UTF-8 and the
// url names the file; the screen names them as before.
TEST_F(material_conversion, urls_of_any_file_name_are_utf8) {
    const std::string latin = "caf\xE9.jpg", reserved = "100%#1?.jpg";
    write(latin, "\xFF\xD8\xFF\xE0 a JPEG signature");
    write(reserved, "\xFF\xD8\xFF\xE0 a JPEG signature");
    write("lib.mtl", "newmtl a\nmap_Kd " + latin + "\nnewmtl b\nmap_Kd " + reserved +
                         "\nnewmtl c\nmap_Kd gone \xE9t\xE9.jpg\n");
    write("model.obj", square_model({"mtllib lib.mtl", "usemtl a", "f 1/1 2/2 3/3", "usemtl b",
                                     "f 1/1 3/3 4/4", "usemtl c", "f 2/2 3/3 4/4"}));
    converter_outcome outcome = convert("model.obj", "model.wrl");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    std::string vrml = read("model.wrl");
    EXPECT_TRUE(valid_utf8(vrml));
    EXPECT_NE(vrml.find("url \"caf%E9.jpg\""), std::string::npos) << vrml;
    EXPECT_NE(vrml.find("url \"100%25%231%3F.jpg\""), std::string::npos) << vrml;
    EXPECT_NE(vrml.find("url \"gone %E9t%E9.jpg\""), std::string::npos) << vrml;
    EXPECT_NE(screen(outcome).find(" texture not found, url kept: gone ?t?.jpg\n"),
              std::string::npos)
        << screen(outcome);
}

// A link standing where the texture folder goes is not followed: nothing is written
// outside the folder, and the image keeps its own url.
TEST_F(material_conversion, texture_folder_never_followed_through_a_link) {
    ASSERT_EQ(std::system(("cd '" + directory + "' && convert -size 4x4 xc:blue bark.bmp").c_str()),
              0);
    mkdir(path("elsewhere").c_str(), 0777);
    // The link's target is relative to the run's directory, so a converter that followed it would
    // leave its PNG at `elsewhere/bark.png`.
    ASSERT_EQ(symlink("elsewhere", path("model_textures").c_str()), 0);
    // Red is there to give the model a second group; a model with one group is written without its
    // library, as the `one group` row above shows, and the texture would never be tried.
    write("lib.mtl", "newmtl bark\nmap_Kd bark.bmp\nnewmtl red\nKd 1 0 0\n");
    write("model.obj", square_model({"mtllib lib.mtl", "usemtl bark", "f 1/1 2/2 3/3", "usemtl red",
                                     "f 1/1 3/3 4/4"}));
    converter_outcome outcome = convert("model.obj", "model.wrl");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(exists("elsewhere/bark.png"));
    EXPECT_NE(read("model.wrl").find("url \"bark.bmp\""), std::string::npos);
    EXPECT_NE(screen(outcome).find(" texture not read, url kept: bark.bmp"), std::string::npos);
}

TEST_F(material_conversion, thousands_of_materials) {
    constexpr int count = 3000;
    std::string library, model = "mtllib many.mtl\r\nv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\n";
    for (int i = 0; i < count; ++i) {
        library += "newmtl m" + std::to_string(i) + "\nKd 0.5 0.5 0.5\n";
        model += "usemtl m" + std::to_string(i) + "\r\nf 1 2 3\r\n";
    }
    model += "usemtl unknown\r\nf 3 2 1\r\n";
    write("many.mtl", library);
    write("model.obj", model);
    converter_outcome outcome = convert("model.obj", "model.wrl");
    EXPECT_EQ(outcome.status, 0);
    // The unknown material's faces take the typed texture, which the model, without
    // texture points, does not need to show: nothing reads the empty file.
    EXPECT_TRUE(outcome.boxes.empty());
    std::string vrml = read("model.wrl");
    EXPECT_EQ(vrml.find("texCoord"), std::string::npos);
    size_t shapes = 0;
    for (size_t at = 0; (at = vrml.find("Shape {", at)) != std::string::npos; ++at) ++shapes;
    EXPECT_EQ(shapes, static_cast<size_t>(count + 1));
    EXPECT_NE(screen(outcome).find(" scene uses the model's materials: 3000"), std::string::npos);
}
} // namespace
