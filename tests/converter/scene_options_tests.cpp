// The options of the scene through whole conversions, in both of the scene's forms:
// --scale and --z-up (every point scaled and turned and written in its shortest text,
// normals turned but never scaled, everything else as it was; without them, and with
// --scale 1, the scene byte for byte as before; a point that cannot be transformed is
// one error, and the scene stays whole; the turn keeps every face's winding), and
// --no-textures (no texture, texture transform or texture coordinates, every
// material kept, no image looked at).
#include "tests/converter/harness.h"
#include "tests/converter/own_scene_reading.h"
#include "tests/converter/run_directory.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace {
conversion_options options_of(double scale, bool z_up, bool no_textures = false) {
    conversion_options options;
    options.scale = scale;
    options.z_up = z_up;
    options.no_textures = no_textures;
    return options;
}

// The lines of every list that opens with `node` and then `opener` ("Coordinate {",
// "point ["), one list after another.
std::vector<std::string> list_lines(const std::string& vrml, const std::string& node,
                                    const std::string& opener) {
    std::vector<std::string> lines = lines_of(vrml), found;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] != node || lines[i + 1] != opener) continue;
        for (i += 2; i < lines.size() && lines[i] != "]"; ++i) found.push_back(lines[i]);
    }
    return found;
}

std::vector<std::string> points_of(const std::string& vrml) {
    return list_lines(vrml, "Coordinate {", "point [");
}

std::vector<std::string> normals_of(const std::string& vrml) {
    return list_lines(vrml, "Normal {", "vector [");
}

// Each box as "TITLE / TEXT".
std::vector<std::string> box_heads(const converter_outcome& outcome) {
    std::vector<std::string> heads;
    for (const shown_box& box : outcome.boxes) heads.push_back(box.title + " / " + box.text);
    return heads;
}

std::string screen(const converter_outcome& outcome) {
    std::string text;
    for (const std::string& row : outcome.rows)
        text += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
    return text;
}

class scene_options : public run_directory_test {
  protected:
    converter_outcome convert(const std::string& obj, const conversion_options& options,
                              const std::string& scene = "model.wrl",
                              std::deque<box_answer> answers = {}, bool batch = false) {
        converter_run run;
        run.directory = directory;
        run.answers = {obj, "typed.jpg", scene};
        run.box_answers = std::move(answers);
        run.options = options;
        run.batch = batch;
        return run_converter(run);
    }
};

// A model of the template's form: points written in every way a model writes them.
const std::vector<std::string> template_model = {
    "v 1 2 3", "v 0.1 -0.25 1e2", "v +1.50000 -0 2.54", "v 1e-3 3 4 0.5", "vt 0 0",
    "vt 1 0",  "vt 1 1",          "f 1/1 2/2 3/3",      "f 2/1 3/2 4/3"};
// A model of its own form: a material, and normals (long texts among them).
const std::vector<std::string> own_model = {"mtllib lib.mtl",
                                            "v 1 2 3",
                                            "v 0.1 -0.25 1e2",
                                            "v +1.50000 -0 2.54",
                                            "vt 0 0",
                                            "vt 1 0",
                                            "vt 1 1",
                                            "vn 0 0 1",
                                            "vn 0.57735026919 -0.57735026919 0.57735026919",
                                            "usemtl red",
                                            "f 1/1/1 2/2/2 3/3/1"};

struct transform_case {
    const char* label;
    conversion_options options;
    std::vector<std::string> template_points; // the template's, without its closing point
    std::vector<std::string> own_points;
    std::vector<std::string> own_normals;
};

const transform_case transform_cases[] = {
    {"as_the_model_has_them",
     options_of(1, false),
     {"1 2 3,", "0.1 -0.25 1e2,", "+1.50000 -0 2.54,", "1e-3 3 4,"},
     {"1 2 3,", "0.1 -0.25 1e2,", "+1.50000 -0 2.54,"},
     {"0 0 1,", "0.57735026919 -0.57735026919 0.57735026919,"}},
    {"scaled_in_their_shortest_text",
     options_of(2.54, false),
     {"2.54 5.08 7.62,", "0.254 -0.635 254,", "3.81 0 6.4516,", "0.00254 7.62 10.16,"},
     {"2.54 5.08 7.62,", "0.254 -0.635 254,", "3.81 0 6.4516,"},
     // A scale moves no direction: the normals are copied as they are.
     {"0 0 1,", "0.57735026919 -0.57735026919 0.57735026919,"}},
    {"millimetres_to_kicads_unit",
     options_of(0.393700787, false),
     {"0.39370078 0.78740156 1.1811024,", "0.03937008 -0.098425195 39.37008,", "0.5905512 0 1,",
      "3.937008e-4 1.1811024 1.5748031,"},
     {"0.39370078 0.78740156 1.1811024,", "0.03937008 -0.098425195 39.37008,", "0.5905512 0 1,"},
     {"0 0 1,", "0.57735026919 -0.57735026919 0.57735026919,"}},
    {"turned_to_y_up",
     options_of(1, true),
     {"1 3 -2,", "0.1 100 0.25,", "1.5 2.54 0,", "1e-3 4 -3,"},
     {"1 3 -2,", "0.1 100 0.25,", "1.5 2.54 0,"},
     // Turned, never scaled, and rounded once to single precision.
     {"0 1 0,", "0.57735026 0.57735026 0.57735026,"}},
    {"scaled_and_turned",
     options_of(10, true),
     {"10 30 -20,", "1 1e3 2.5,", "15 25.4 0,", "0.01 40 -30,"},
     {"10 30 -20,", "1 1e3 2.5,", "15 25.4 0,"},
     {"0 1 0,", "0.57735026 0.57735026 0.57735026,"}},
};

void PrintTo(const transform_case& c, std::ostream* out) {
    *out << c.label;
}

class scene_transforms : public scene_options,
                         public testing::WithParamInterface<transform_case> {};

// Every point scaled and turned in both forms, the template's closing point as it
// was, normals only turned; texture points and indices as without the options.
TEST_P(scene_transforms, points_and_normals) {
    const transform_case& c = GetParam();
    write("template.obj", lf(template_model));
    write("own.obj", lf(own_model));
    write("lib.mtl", "newmtl red\nKd 1 0 0\n");
    converter_outcome outcome = convert("template.obj", c.options, "template.wrl");
    ASSERT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    std::vector<std::string> expected = c.template_points;
    expected.push_back("0.0 0.0 0.0");
    EXPECT_EQ(points_of(read("template.wrl")), expected);
    outcome = convert("own.obj", c.options, "own.wrl");
    ASSERT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(points_of(read("own.wrl")), c.own_points);
    EXPECT_EQ(normals_of(read("own.wrl")), c.own_normals);
    // Nothing else changes: the scenes without the options, but for those lists.
    outcome = convert("template.obj", options_of(1, false), "template_plain.wrl");
    ASSERT_EQ(outcome.status, 0);
    outcome = convert("own.obj", options_of(1, false), "own_plain.wrl");
    ASSERT_EQ(outcome.status, 0);
    for (const char* name : {"template", "own"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> changed = lines_of(read(std::string(name) + ".wrl")),
                                 plain = lines_of(read(std::string(name) + "_plain.wrl"));
        ASSERT_EQ(changed.size(), plain.size());
        std::vector<std::string> moved = points_of(read(std::string(name) + ".wrl")),
                                 normals = normals_of(read(std::string(name) + ".wrl"));
        moved.insert(moved.end(), normals.begin(), normals.end());
        for (size_t i = 0; i < plain.size(); ++i) {
            if (changed[i] == plain[i]) continue;
            EXPECT_NE(std::find(moved.begin(), moved.end(), changed[i]), moved.end())
                << "line " << i + 1 << ": " << changed[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(rows, scene_transforms, testing::ValuesIn(transform_cases),
                         [](const testing::TestParamInfo<transform_case>& row) {
                             return std::string(row.param.label);
                         });

// Without --scale and --z-up, and with --scale 1, the scene is the same file byte
// for byte, its points the model's own texts.
TEST_F(scene_options, without_transform_byte_for_byte) {
    write("template.obj", lf(template_model));
    write("own.obj", lf(own_model));
    write("lib.mtl", "newmtl red\nKd 1 0 0\n");
    for (const char* name : {"template", "own"}) {
        SCOPED_TRACE(name);
        std::string model = std::string(name) + ".obj";
        ASSERT_EQ(convert(model, conversion_options{}, "plain.wrl").status, 0);
        ASSERT_EQ(convert(model, options_of(1, false), "scale_1.wrl").status, 0);
        EXPECT_EQ(read("plain.wrl"), read("scale_1.wrl"));
        EXPECT_EQ(points_of(read("plain.wrl"))[2], "+1.50000 -0 2.54,");
    }
}

// A point beyond single precision once scaled, or beyond a double, cannot be in the
// scene: "Overflow" at Line:270, once for the whole model, however many such points
// it has; after Yes the scene is whole, each such point 0 0 0, so that its indices
// still mean the model's points. A number too small for a double is 0, no error. A
// normal that cannot be turned is the same error at Line:271.
TEST_F(scene_options, points_that_cannot_be_transformed) {
    write("model.obj", lf({"v 1 2 3", "v 1e38 0 0", "v 4 5 6", "v 0 -2e38 1", "v 1e-400 1 1",
                           "vt 0 0", "f 1/1 2/1 3/1", "f 3/1 4/1 5/1"}));
    converter_outcome outcome = convert("model.obj", options_of(10, false), "model.wrl",
                                        {box_answer::yes, box_answer::yes});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(box_heads(outcome),
              (std::vector<std::string>{"Unhandled Error #6 / Line:270\nOverflow\nContinue?"}));
    EXPECT_EQ(points_of(read("model.wrl")),
              (std::vector<std::string>{"10 20 30,", "0 0 0,", "40 50 60,", "0 0 0,", "0 10 10,",
                                        "0.0 0.0 0.0"}));
    EXPECT_NE(screen(outcome).find("\n Done !\n"), std::string::npos);
    // Beyond a double, in the model's own form.
    write("lib.mtl", "newmtl red\nKd 1 0 0\n");
    write("own.obj", lf({"mtllib lib.mtl", "v 1 2 3", "v 2 1e400 3", "v 4 5 6", "vt 0 0",
                         "vn 1e39 0 0", "vn 0 0 1", "usemtl red", "f 1/1/1 2/1/2 3/1/2"}));
    outcome =
        convert("own.obj", options_of(1, true), "own.wrl", {box_answer::yes, box_answer::yes});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(box_heads(outcome),
              (std::vector<std::string>{"Unhandled Error #6 / Line:270\nOverflow\nContinue?"}));
    EXPECT_EQ(points_of(read("own.wrl")),
              (std::vector<std::string>{"1 3 -2,", "0 0 0,", "4 6 -5,"}));
    // One error for the model: the normal after the point is not another dialog.
    EXPECT_EQ(normals_of(read("own.wrl")), (std::vector<std::string>{"0 0 0,", "0 1 0,"}));
    write("normal.obj", lf({"mtllib lib.mtl", "v 1 2 3", "v 2 1 3", "v 4 5 6", "vt 0 0",
                            "vn 1e39 0 0", "vn 0 0 1", "usemtl red", "f 1/1/1 2/1/2 3/1/2"}));
    outcome = convert("normal.obj", options_of(1, true), "normal.wrl", {box_answer::yes});
    ASSERT_EQ(outcome.status, 0);
    EXPECT_EQ(box_heads(outcome),
              (std::vector<std::string>{"Unhandled Error #6 / Line:271\nOverflow\nContinue?"}));
    // The same normal is copied as it is when only scaled: a scale turns nothing.
    outcome = convert("normal.obj", options_of(2, false), "scaled.wrl");
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_EQ(normals_of(read("scaled.wrl")), (std::vector<std::string>{"1e39 0 0,", "0 0 1,"}));
}

// The turn is no mirror: in a Z-up model turned to Y up every face winds as before
// around its normal (the front faces stay front faces), the normals keep their
// length, and the model's height, along Z, is the scene's height along Y.
TEST_F(scene_options, the_turn_keeps_winding_and_stands_the_model_up) {
    // A tall box on its base in the XY plane: 2 wide, 1 deep, 6 high along Z; its
    // faces wound counter-clockwise seen from outside, each with its outward normal.
    const double corner[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0},
                                 {0, 0, 6}, {2, 0, 6}, {2, 1, 6}, {0, 1, 6}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {2, 3, 7, 6}, {1, 2, 6, 5}, {3, 0, 4, 7}};
    const char* normal[6] = {"0 0 -1", "0 0 1", "0 -1 0", "0 1 0", "1 0 0", "-1 0 0"};
    std::vector<std::string> model = {"mtllib lib.mtl"};
    for (const auto& c : corner)
        model.push_back("v " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " +
                        std::to_string(c[2]));
    model.push_back("vt 0 0");
    for (const char* n : normal) model.push_back(std::string("vn ") + n);
    model.push_back("usemtl red");
    for (int f = 0; f < 6; ++f) {
        std::string face = "f";
        for (int k : faces[f]) face += " " + std::to_string(k + 1) + "/1/" + std::to_string(f + 1);
        model.push_back(face);
    }
    write("lib.mtl", "newmtl red\nKd 1 0 0\n");
    write("tall.obj", lf(model));
    ASSERT_EQ(convert("tall.obj", options_of(1, true), "tall.wrl").status, 0);
    own_scene scene = read_own_scene(read("tall.wrl"));
    ASSERT_EQ(scene.problems, "");
    ASSERT_EQ(scene.shapes.size(), 1u);
    const own_shape& shape = scene.shapes[0];
    ASSERT_EQ(shape.coordinate_triangles.size(), 12u);
    ASSERT_EQ(shape.normal_triangles.size(), 12u);
    for (size_t t = 0; t < shape.coordinate_triangles.size(); ++t) {
        std::array<std::array<double, 3>, 3> p;
        for (int i = 0; i < 3; ++i) p[i] = shape.points.at(shape.coordinate_triangles[t][i]);
        double u[3], w[3];
        for (int i = 0; i < 3; ++i) {
            u[i] = p[1][i] - p[0][i];
            w[i] = p[2][i] - p[0][i];
        }
        double cross[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                           u[0] * w[1] - u[1] * w[0]};
        const std::array<double, 3>& n = shape.normals.at(shape.normal_triangles[t][0]);
        EXPECT_GT(cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2], 0) << "triangle " << t;
        EXPECT_DOUBLE_EQ(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1);
    }
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    for (const auto& point : shape.points)
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], point[i]);
            high[i] = std::max(high[i], point[i]);
        }
    // Width along X, height along Y, and the depth toward the viewer (+Z).
    EXPECT_EQ(std::vector<double>({low[0], high[0], low[1], high[1], low[2], high[2]}),
              std::vector<double>({0, 2, 0, 6, -1, 0}));
    // The face that looked along -Y (the model's front) looks at the viewer now.
    EXPECT_EQ(normals_of(read("tall.wrl"))[2], "0 0 1,");
}

// With --no-textures the template's scene is the plain one without its ImageTexture,
// texture coordinates and texture indices, line for line; and a window run of a
// model without texture points reads no empty texture points file (no dialog).
TEST_F(scene_options, no_textures_in_the_template_form) {
    write("template.obj", lf(template_model));
    ASSERT_EQ(convert("template.obj", conversion_options{}, "plain.wrl").status, 0);
    converter_outcome outcome = convert("template.obj", options_of(1, false, true), "bare.wrl");
    ASSERT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    std::vector<std::string> plain = lines_of(read("plain.wrl")), expected;
    for (size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == "texture") {
            i += 3; // texture, ImageTexture {, url, }
            continue;
        }
        if (plain[i] == "texCoord") {
            while (plain[i] != "}") ++i;
            continue;
        }
        if (plain[i] == "texCoordIndex [") {
            while (plain[i] != "]") ++i;
            continue;
        }
        expected.push_back(plain[i]);
    }
    EXPECT_EQ(lines_of(read("bare.wrl")), expected);
    // The texture's 4 lines, the 3 texture points' list of 9, the index list of 4.
    EXPECT_EQ(expected.size(), plain.size() - 4 - 9 - 4);
    write("no_vt.obj", lf({"v 0 0 0", "v 1 0 0", "v 1 1 0", "f 1 2 3"}));
    outcome = convert("no_vt.obj", options_of(1, false, true), "no_vt.wrl");
    ASSERT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty()) << outcome.boxes[0].text;
    EXPECT_EQ(read("no_vt.wrl").find("tex"), std::string::npos);
}

// In the model's own form every material stays as it was, with its colours, and no
// texture of any kind is written; no image is looked at, converted or noted.
TEST_F(scene_options, no_textures_in_the_own_form) {
    ASSERT_EQ(std::system(("cd '" + directory + "' && convert -size 4x4 xc:blue bark.tga").c_str()),
              0);
    write("wood.jpg", "\xFF\xD8\xFF\xE0 a JPEG signature");
    write("lib.mtl", "newmtl bark\nKd 0.5 0.4 0.3\nmap_Kd -s 2 2 1 bark.tga\n"
                     "newmtl wood\nKs 1 1 1\nNs 64\nmap_Kd wood.jpg\n"
                     "newmtl gone\nKd 0 1 0\nmap_Kd gone.jpg\n");
    write("model.obj",
          lf({"mtllib lib.mtl", "v 0 0 0 1 0 0", "v 1 0 0", "v 1 1 0", "v 0 1 0", "vt 0 0",
              "vt 1 0", "vt 1 1", "usemtl bark", "f 1/1 2/2 3/3", "usemtl wood", "f 1/1 3/3 4/2",
              "usemtl gone", "f 2/1 3/2 4/3", "usemtl nothing", "f 1/1 2/2 4/3"}));
    converter_outcome outcome = convert("model.obj", conversion_options{}, "plain.wrl");
    ASSERT_EQ(outcome.status, 0);
    ASSERT_TRUE(exists("plain_textures/bark.png"));
    outcome = convert("model.obj", options_of(1, false, true), "bare.wrl");
    ASSERT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.boxes.empty());
    EXPECT_FALSE(exists("bare_textures"));
    std::string bare = read("bare.wrl");
    for (const char* word : {"ImageTexture", "TextureTransform", "texCoord", "texture", "url"})
        EXPECT_EQ(bare.find(word), std::string::npos) << word;
    std::string after_questions = screen(outcome).substr(screen(outcome).find("? bare.wrl"));
    EXPECT_EQ(after_questions.find("texture"), std::string::npos) << after_questions;
    EXPECT_NE(screen(outcome).find(" scene uses the model's materials: 3\n"), std::string::npos);
    EXPECT_NE(screen(outcome).find(" scene uses the model's point colours: 1\n"),
              std::string::npos);
    // Each Shape keeps its material, and its colours, as the plain scene has them.
    own_scene plain_scene = read_own_scene(read("plain.wrl")), bare_scene = read_own_scene(bare);
    ASSERT_EQ(bare_scene.problems, "");
    ASSERT_EQ(bare_scene.shapes.size(), plain_scene.shapes.size());
    for (size_t s = 0; s < bare_scene.shapes.size(); ++s) {
        std::vector<std::string> kept;
        const std::vector<std::string>& appearance = plain_scene.shapes[s].appearance;
        for (size_t i = 0; i < appearance.size(); ++i) {
            if (appearance[i] == "texture" || appearance[i] == "textureTransform") {
                while (appearance[i] != "}") ++i;
                continue;
            }
            kept.push_back(appearance[i]);
        }
        EXPECT_EQ(bare_scene.shapes[s].appearance, kept) << "Shape " << s;
        EXPECT_EQ(bare_scene.shapes[s].colours, plain_scene.shapes[s].colours);
        EXPECT_EQ(bare_scene.shapes[s].points, plain_scene.shapes[s].points);
        EXPECT_FALSE(bare_scene.shapes[s].texture_list);
    }
}
} // namespace
