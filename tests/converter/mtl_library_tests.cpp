// The MTL reader and the VRML text made from its materials: statements and options
// read as the format defines them, bad lines passed over, only the wanted materials
// kept; and the Material and TextureTransform fields, the url paths and the image
// signatures.
#include "converter/material_groups.h"
#include "converter/material_scene.h"
#include "converter/mtl_library.h"
#include "converter/texture_images.h"
#include "converter/vrml_text.h"

#include <gtest/gtest.h>

#include <array>

namespace {
// Reads `text` (lines split at LF) wanting the materials named in `names`.
std::vector<mtl_material> read_library(const std::string& text,
                                       const std::vector<std::string>& names) {
    // Maps each wanted name to its place in `names`, which is also its slot in the returned
    // vector. A name given twice would keep its first index, since emplace does not overwrite, and
    // its later slot would stay as constructed.
    std::unordered_map<std::string, int32_t> wanted;
    for (size_t i = 0; i < names.size(); ++i) wanted.emplace(names[i], static_cast<int32_t>(i));
    // Sized before any line is read, so a wanted name that the text never defines still has a
    // slot, with `defined` false. Tests can therefore index the result by name order without
    // checking its size.
    std::vector<mtl_material> materials(names.size());
    // The reader works through pointers to these two locals, so both must outlive it. It starts at
    // -1, which is no index into `materials`, because no newmtl has been read yet.
    mtl_reader reader{&wanted, &materials, "lib/a.mtl", -1};
    size_t start = 0;
    // Only the LF is cut off. A CR before it stays at the end of the line, so texts with "\r\n"
    // also test that the reader copes with a trailing CR.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        mtl_read_line(reader, std::string_view(text).substr(start, end - start));
    // The text after the last LF, which the loop does not reach. It is an empty line when the text
    // ends in LF, and the whole statement when the text has no LF.
    mtl_read_line(reader, std::string_view(text).substr(start));
    return materials;
}

TEST(mtl_library, colours_exponent_opacity_and_case) {
    std::vector<mtl_material> m = read_library("newmtl red\n"
                                               "  Kd 1 0 0.5 \r\n"
                                               "KS 0.25\n"
                                               "Ka 0.1 0.2 0.3\n"
                                               "Ke 0 0 1\n"
                                               "Ns 200\n"
                                               "d -halo 0.75\n"
                                               "Tr 0.9\n"
                                               "illum 2\n"
                                               "newmtl second one\n"
                                               "Tr 0.25\n",
                                               {"red", "second one"});
    ASSERT_TRUE(m[0].defined);
    EXPECT_EQ(m[0].library, "lib/a.mtl");
    EXPECT_EQ(m[0].kd, (colour{1, 0, 0.5}));
    EXPECT_EQ(m[0].ks, (colour{0.25, 0.25, 0.25})); // one value stands for three
    EXPECT_EQ(m[0].ka, (colour{0.1, 0.2, 0.3}));
    EXPECT_EQ(m[0].ke, (colour{0, 0, 1}));
    EXPECT_TRUE(m[0].has_ns);
    EXPECT_EQ(m[0].ns, 200);
    EXPECT_DOUBLE_EQ(mtl_opacity(m[0]), 0.75); // d wins over Tr
    ASSERT_TRUE(m[1].defined);                 // a name with a blank
    EXPECT_FALSE(m[1].has_kd);
    EXPECT_DOUBLE_EQ(mtl_opacity(m[1]), 0.75); // Tr is the complement
}

// Each Kd line is unusable for a different reason, and none may reach slot 0, so a single has_kd
// check covers them all. The valid "Kd 0 1 0" shows that a repeated newmtl does not reopen the
// material, and "Kd 0 0 1" that an unwanted name does not leave the previous material current.
TEST(mtl_library, bad_statements_are_passed_over) {
    std::vector<mtl_material> m = read_library("Kd 1 1 1\n"       // before any material
                                               "newmtl\n"         // without a name
                                               "Kd 0.5 0.5 0.5\n" // belongs to no material
                                               "newmtl a\n"
                                               "Kd 0.2 x 0.2\n"      // not a number
                                               "Kd 1 2\n"            // two values
                                               "Kd spectral a.rfl\n" // no RGB colour
                                               "Ks nan nan nan\n"    // not finite
                                               "Ns\n"
                                               "frobnicate 7\n"
                                               "map_Kd\n"
                                               "map_Kd -clamp on\n" // options without a file
                                               "newmtl a\n"         // a second definition
                                               "Kd 0 1 0\n"
                                               "newmtl unused\n"
                                               "Kd 0 0 1\n",
                                               {"a", "b"});
    // The newmtl statement alone defines a material, even when nothing usable follows it.
    EXPECT_TRUE(m[0].defined);
    EXPECT_FALSE(m[0].has_kd);
    EXPECT_FALSE(m[0].has_ks);
    EXPECT_FALSE(m[0].has_ns);
    EXPECT_FALSE(m[0].has_map);
    EXPECT_FALSE(m[1].defined);
}

// A number has at most one sign: "+-" and "-+" make it bad, and the line is passed
// over like any other that cannot be read; a single "+" is a sign like "-".
TEST(mtl_library, numbers_with_two_signs_are_bad) {
    struct row {
        const char* statement;
        bool read; // the statement gave its field
    };
    const row rows[] = {
        {"Kd +-1", false},           {"Kd -+1", false},
        {"Kd ++1", false},           {"Kd +1 +-1 0", false},
        {"Kd 0 0 -+0.5", false},     {"Kd +0.5", true},
        {"Kd -0.5 +.25 1e+0", true}, {"d +-0.5", false},
        {"d -+0.5", false},          {"d +0.5", true},
        {"Tr +-0.5", false},         {"Ns +-10", false},
        {"Ns -+10", false},          {"Ns +10", true},
        {"Ks +-1 +-1 +-1", false},   {"Ka -+0.1", false},
        {"Ke +-1", false},
    };
    for (const row& r : rows) {
        std::vector<mtl_material> m = read_library(std::string("newmtl a\n") + r.statement, {"a"});
        bool given = m[0].has_kd || m[0].has_ks || m[0].has_ka || m[0].has_ke || m[0].has_ns ||
                     m[0].has_d || m[0].has_tr;
        EXPECT_EQ(given, r.read) << r.statement;
    }
    // The line is passed over: an earlier value of the field stays as it was.
    std::vector<mtl_material> m =
        read_library("newmtl a\nKd 0.5 0.5 0.5\nKd +-1\nd 0.25\nd +-0.5\n", {"a"});
    EXPECT_EQ(m[0].kd, (colour{0.5, 0.5, 0.5}));
    EXPECT_DOUBLE_EQ(mtl_opacity(m[0]), 0.25);
}

TEST(mtl_library, texture_map_options_and_file_names) {
    struct row {
        const char* statement;
        const char* file;
        std::array<double, 2> offset, scale;
        bool clamp;
    };
    const row rows[] = {
        {"map_Kd wood.jpg", "wood.jpg", {0, 0}, {1, 1}, false},
        {"map_Kd  my wood  texture.JPG ", "my wood  texture.JPG", {0, 0}, {1, 1}, false},
        {"map_Kd .\\maps\\wood.jpg", "./maps/wood.jpg", {0, 0}, {1, 1}, false},
        {"map_Kd -o 0.5 0.25 -s 2 3 wood.jpg", "wood.jpg", {0.5, 0.25}, {2, 3}, false},
        {"map_Kd -s 2 w.jpg", "w.jpg", {0, 0}, {2, 1}, false},
        {"map_Kd -o 1 2 3 -clamp on w.jpg", "w.jpg", {1, 2}, {1, 1}, true},
        {"map_Kd -clamp off -blendu off -blendv on -bm 0.3 -cc on w.jpg",
         "w.jpg",
         {0, 0},
         {1, 1},
         false},
        {"map_Kd -mm 0 1 -texres 512 -imfchan r -boost 2 -t 1 1 w.jpg",
         "w.jpg",
         {0, 0},
         {1, 1},
         false},
        {"map_kd -unknown w.jpg", "-unknown w.jpg", {0, 0}, {1, 1}, false},
        // A number with two signs is none: the option takes no numbers, and the
        // file name starts there.
        {"map_Kd -s +-2 w.jpg", "+-2 w.jpg", {0, 0}, {1, 1}, false},
        {"map_Kd -o 0.5 -+1 w.jpg", "-+1 w.jpg", {0.5, 0}, {1, 1}, false},
    };
    for (const row& r : rows) {
        std::vector<mtl_material> m = read_library(std::string("newmtl a\n") + r.statement, {"a"});
        ASSERT_TRUE(m[0].has_map) << r.statement;
        EXPECT_EQ(m[0].map.file, r.file) << r.statement;
        EXPECT_EQ(m[0].map.offset, r.offset) << r.statement;
        EXPECT_EQ(m[0].map.scale, r.scale) << r.statement;
        EXPECT_EQ(m[0].map.clamp, r.clamp) << r.statement;
    }
}

TEST(material_fields, vrml_material_from_mtl) {
    std::vector<mtl_material> m = read_library("newmtl a\nKd 0.5 0.25 2\nKs 0.1 0.1 0.1\nNs 64\n"
                                               "Ka 0.25 0.25 0.25\nKe 0.5 0 0\nd 0.8\n"
                                               "newmtl b\nNs 1000\nTr 1.5\nKa 0.4 0.4 0.4\n"
                                               "newmtl c\n"
                                               "newmtl d\nKd 0 0.5 1\nKa 1 0.25 0.25\nKs 1\n"
                                               "newmtl e\nKs 1\nNs 0\n"
                                               "newmtl f\nNs 0.2\n",
                                               {"a", "b", "c", "d", "e", "f"});
    // Ka over Kd channel by channel: (0.5 + 1 + 0.25) / 3.
    EXPECT_EQ(material_fields(m[0]),
              (std::vector<std::string>{"diffuseColor 0.5 0.25 1", "specularColor 0.1 0.1 0.1",
                                        "shininess 0.5", "ambientIntensity 0.583333",
                                        "emissiveColor 0.5 0 0", "transparency 0.2"}));
    // Against VRML's default diffuse colour of 0.8; out-of-range values clamped, and a
    // Tr of 1 or more is opaque.
    EXPECT_EQ(material_fields(m[1]),
              (std::vector<std::string>{"shininess 1", "ambientIntensity 0.5"}));
    EXPECT_TRUE(material_fields(m[2]).empty());
    // A channel that reflects nothing has no say in the ambient intensity; a highlight
    // without an exponent, or with 0, has exponent 1.
    EXPECT_EQ(material_fields(m[3]),
              (std::vector<std::string>{"diffuseColor 0 0.5 1", "specularColor 1 1 1",
                                        "shininess 0.0078125", "ambientIntensity 0.375"}));
    EXPECT_EQ(material_fields(m[4]),
              (std::vector<std::string>{"specularColor 1 1 1", "shininess 0.0078125"}));
    EXPECT_EQ(material_fields(m[5]), (std::vector<std::string>{"shininess 0.0015625"}));
}

// d says how opaque a material is; Tr is read only without a d, and a Tr that would
// make the material vanish is taken as MeshLab writes it into every material: opaque.
TEST(material_fields, opacity_from_d_and_tr) {
    struct row {
        const char* statements;
        const char* transparency; // the field, "" for none
    } rows[] = {
        {"d 0.8", "transparency 0.2"},
        {"d 0", "transparency 1"}, // the material's own word
        {"d -halo 0.25", "transparency 0.75"},
        {"Tr 0.3", "transparency 0.3"},
        {"Tr 0", "transparency 0"},
        {"Tr 1.000000", ""}, // MeshLab
        {"Tr 1.5", ""},
        {"Tr -0.5", "transparency 0"},
        {"Tr none", ""},
        {"d 1\nTr 0.5", "transparency 0"},
        {"Tr 0.5\nd 0.9", "transparency 0.1"},
        {"d 0.5\nTr 1", "transparency 0.5"},
    };
    for (const row& r : rows) {
        std::vector<mtl_material> m =
            read_library(std::string("newmtl a\nKd 1 1 1\n") + r.statements + "\n", {"a"});
        std::vector<std::string> expected = {"diffuseColor 1 1 1"};
        if (*r.transparency) expected.push_back(r.transparency);
        EXPECT_EQ(material_fields(m[0]), expected) << r.statements;
    }
}

TEST(material_fields, texture_transform_on_written_points) {
    struct row {
        std::array<double, 2> offset, scale;
        // Whether v is to be turned over, so that the transform has to use 1 - v in place of v.
        bool flipped;
        std::vector<std::string> fields;
    };
    // VRML adds the translation before it scales, so the translation is the offset over the scale:
    // 0.5 / 2 = 0.25 and 0.25 / 4 = 0.0625. Flipped, -4 * (v - 1.0625) equals 4 * (1 - v) + 0.25.
    // Where that division has no finite result, as with a scale of 0 or 1e300 / 1e-300, the offset
    // goes into the center with its sign changed, because the center is subtracted again after
    // scaling.
    const row rows[] = {
        {{0, 0}, {1, 1}, false, {}},
        {{0, 0}, {1, 1}, true, {"scale 1 -1", "translation 0 -1"}},
        {{0.5, 0.25}, {2, 4}, false, {"scale 2 4", "translation 0.25 0.0625"}},
        {{0.5, 0.25}, {2, 4}, true, {"scale 2 -4", "translation 0.25 -1.0625"}},
        {{0.5, 0.25}, {0, 1}, false, {"scale 0 1", "translation 0 0.25", "center -0.5 0"}},
        {{1e300, 0}, {1e-300, 1}, false, {"scale 1e-300 1", "center -1e+300 0"}},
    };
    for (const row& r : rows) {
        texture_map map;
        map.offset = r.offset;
        map.scale = r.scale;
        EXPECT_EQ(texture_transform_fields(map, r.flipped), r.fields);
    }
}

TEST(material_paths, relative_paths) {
    struct row {
        // A directory, while `to` is a file. Each part of `from` that the two do not share costs
        // one "../".
        const char* from;
        const char* to;
        const char* path;
    };
    // From /a/b to /a/c/t.jpg only /a is shared, so one step up leads to c/t.jpg. The root has no
    // parts to climb and must not leave a leading slash in the result.
    const row rows[] = {
        {"/a/b", "/a/b/t.jpg", "t.jpg"},      {"/a/b", "/a/b/maps/t.jpg", "maps/t.jpg"},
        {"/a/b", "/a/c/t.jpg", "../c/t.jpg"}, {"/a/b/c", "/t.jpg", "../../../t.jpg"},
        {"/", "/a/t.jpg", "a/t.jpg"},
    };
    for (const row& r : rows)
        EXPECT_EQ(relative_path(r.from, r.to), r.path) << r.from << " " << r.to;
}

// File names become url text that is valid UTF-8 and means what the name says.
TEST(material_paths, urls_of_file_names) {
    struct row {
        const char* label;
        std::string path, url;
    };
    const row rows[] = {
        {"plain", "maps/wood.jpg", "maps/wood.jpg"},
        {"blanks and dots", "../my maps/a b.tga.png", "../my maps/a b.tga.png"},
        {"UTF-8 kept", "caf\xC3\xA9/\xE2\x82\xAC.jpg", "caf\xC3\xA9/\xE2\x82\xAC.jpg"},
        {"four bytes kept", "\xF0\x9F\x98\x80.png", "\xF0\x9F\x98\x80.png"},
        {"Latin-1", "caf\xE9.jpg", "caf%E9.jpg"},
        {"reserved characters", "100%/a#b?c.jpg", "100%25/a%23b%3Fc.jpg"},
        {"quote and backslash", "a\"b\\c.jpg", "a\\\"b\\\\c.jpg"},
        {"a stray continuation byte",
         "a\x80"
         "b",
         "a%80b"},
        {"overlong slash",
         "a\xC0\xAF"
         "b",
         "a%C0%AFb"},
        {"overlong three bytes", "\xE0\x80\xAF", "%E0%80%AF"},
        {"a surrogate", "\xED\xA0\x80", "%ED%A0%80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "%F4%90%80%80"},
        {"cut short at the end", "a\xE2\x82", "a%E2%82"},
        {"cut short by an ASCII byte",
         "\xE2\x82"
         "a",
         "%E2%82a"},
        {"a byte that never starts one", "\xFF\xFE", "%FF%FE"},
    };
    for (const row& r : rows) EXPECT_EQ(vrml_url_escaped(r.path), r.url) << r.label;
}

TEST(material_paths, image_signatures) {
    struct row {
        std::string bytes;
        const char* name;
        const char* format; // null: none
    };
    // Strings with a zero byte are built with an explicit length, as a plain literal would end at
    // the first zero. The two rows with equal bytes differ only in the name: for TGA the extension
    // has to decide, in either case of letters.
    const row rows[] = {
        {"\xFF\xD8\xFF\xE0", "a.tif", "JPEG"}, // the bytes decide, not the name
        {"\x89PNG\r\n\x1A\n", "a.jpg", "PNG"},
        {std::string("II*\0", 4), "a.jpg", "TIFF"},
        {std::string("MM\0*", 4), "a", "TIFF"},
        {"BM....", "a.bmp", "BMP"},
        {"GIF89a", "a.gif", "GIF"},
        {"P6\n3 2\n", "a.ppm", "PNM"},
        {std::string("\0\0\2\0", 4), "a.TGA", "TGA"},
        {std::string("\0\0\2\0", 4), "a.dat", nullptr},
        {"<svg>", "a.svg", nullptr},
        {"", "a.png", nullptr},
    };
    for (const row& r : rows) {
        const char* format = image_format(r.bytes, r.name);
        // Both sides replace null by "none", since a std::string must not be built from a null
        // pointer.
        EXPECT_EQ(format ? std::string(format) : "none", r.format ? r.format : "none") << r.name;
    }
}

TEST(material_groups, parts_in_first_use_order_and_runs) {
    material_groups groups;
    int64_t offset = 0;
    auto triangle = [&](bool normals) {
        if (groups_run_starts(groups, normals)) groups_start_run(groups, normals, offset);
        groups_count_triangle(groups, normals);
        offset += 10;
    };
    groups_use_material(groups, "a"); // no face: not a group yet
    groups_use_material(groups, "");
    triangle(false);
    groups_use_material(groups, " b ");
    triangle(false);
    triangle(false);
    triangle(true);
    groups_use_material(groups, "b");
    triangle(true);
    groups_use_material(groups, "");
    triangle(false);
    triangle(true);
    EXPECT_EQ(groups.names, (std::vector<std::string>{"", "b"}));
    // Parts by group and normals, in the order of their first triangles.
    std::vector<std::pair<int32_t, bool>> parts;
    for (const face_part& p : groups.parts) parts.emplace_back(p.group, p.normals);
    EXPECT_EQ(parts, (std::vector<std::pair<int32_t, bool>>{
                         {0, false}, {1, false}, {1, true}, {0, true}}));
    // Each part's runs in file order: where they start, how many triangles, and the
    // first's place among the triangles with normals.
    using runs = std::vector<std::array<int64_t, 3>>;
    auto runs_of = [&](size_t part) {
        runs found;
        for_each_run(groups, part, [&](const face_run& run) {
            found.push_back({run.offset, run.triangles, run.normal_start});
            return true;
        });
        return found;
    };
    EXPECT_EQ(runs_of(0), (runs{{0, 1, 0}, {50, 1, 2}}));
    EXPECT_EQ(runs_of(1), (runs{{10, 2, 0}}));
    EXPECT_EQ(runs_of(2), (runs{{30, 2, 0}}));
    EXPECT_EQ(runs_of(3), (runs{{60, 1, 2}}));
    EXPECT_EQ(groups.parts[2].triangles, 2);
    EXPECT_EQ(groups.normal_triangles, 3);
    groups_close(groups);
}

// A model whose material changes at every face has a run for each: past a block of
// them they go to a scratch file, and every part still finds its own, linked in order.
TEST(material_groups, runs_beyond_memory_stay_linked) {
    material_groups groups;
    constexpr int64_t triangles = 3 * runs_in_memory + 5;
    for (int64_t t = 0; t < triangles; ++t) {
        groups_use_material(groups, t % 3 == 0 ? "a" : "b");
        bool normals = t % 3 == 2;
        if (groups_run_starts(groups, normals)) groups_start_run(groups, normals, 10 * t);
        groups_count_triangle(groups, normals);
    }
    EXPECT_GT(groups.runs.on_disk, 0u);
    EXPECT_LE(groups.runs.tail.size(), size_t{runs_in_memory});
    ASSERT_EQ(groups.parts.size(), 3u);
    for (size_t part = 0; part < 3; ++part) {
        int64_t expected = static_cast<int64_t>(part), seen = 0;
        for_each_run(groups, part, [&](const face_run& run) {
            EXPECT_EQ(run.offset, 10 * expected);
            EXPECT_EQ(run.triangles, 1u);
            if (part == 2) {
                EXPECT_EQ(run.normal_start, seen);
            }
            expected += 3, ++seen;
            return true;
        });
        EXPECT_EQ(seen, (triangles - static_cast<int64_t>(part) + 2) / 3) << part;
    }
    groups_close(groups);
}

TEST(material_groups, library_names_of_a_statement) {
    auto exists = [](std::string_view name) { return name == "my lib.mtl"; };
    EXPECT_EQ(library_names(" a.mtl  b.mtl\t", exists),
              (std::vector<std::string>{"a.mtl", "b.mtl"}));
    EXPECT_EQ(library_names("my lib.mtl", exists), (std::vector<std::string>{"my lib.mtl"}));
    EXPECT_TRUE(library_names("  ", exists).empty());
    // A "#" begins a comment, unless the whole text names a file.
    EXPECT_EQ(library_names("cube.mtl # exported", exists), (std::vector<std::string>{"cube.mtl"}));
    EXPECT_EQ(library_names("a.mtl b.mtl#c.mtl", exists),
              (std::vector<std::string>{"a.mtl", "b.mtl"}));
    EXPECT_EQ(library_names("my lib.mtl # made by hand", exists),
              (std::vector<std::string>{"my lib.mtl"}));
    auto hashed = [](std::string_view name) { return name == "#1.mtl # two"; };
    EXPECT_EQ(library_names("#1.mtl # two", hashed), (std::vector<std::string>{"#1.mtl # two"}));
    EXPECT_TRUE(library_names("# nothing", exists).empty());
}

TEST(material_groups, material_names_of_a_statement) {
    EXPECT_EQ(material_names(" red "), (std::vector<std::string>{"red"}));
    EXPECT_EQ(material_names("red # the roof"),
              (std::vector<std::string>{"red # the roof", "red"}));
    EXPECT_EQ(material_names("Material #25"),
              (std::vector<std::string>{"Material #25", "Material"}));
    EXPECT_EQ(material_names("# none"), (std::vector<std::string>{"# none", ""}));
}
} // namespace
