// Real-world OBJ files: Debian's assimp-testmodels corpus, converted through the real
// converter. Each model gives the dialogs listed for it and one triangle for each
// triangle its faces hold (n - 2 for a face of n corners); the triangles cover the
// faces' area, and every index stays inside its list.
#include "tests/converter/harness.h"
#include "tests/converter/own_scene_reading.h"
#include "tests/converter/vrml_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
const std::string corpus = "/usr/share/assimp/models/";

struct corpus_model {
    const char* path; // under the corpus folder
    size_t triangles;
    const char* dialogs;   // "error at line; " each
    bool twisted = false;  // a face whose corners leave its plane: no one area to cover
    bool own_form = false; // the model says how it looks (here: by its points' colours)
};

// No texture points: the texture list holds only its closing point, and the read at
// 167 meets the end of an empty file. No faces: the index reads meet it at 183 and
// 200. A bad face index: one dialog at 92, the face dropped.
const char* const no_vt = "62 at 167; ";
const char* const no_faces = "62 at 167; 62 at 183; 62 at 200; ";
const corpus_model models[] = {
    {"OBJ/WusonOBJ.obj", 3732, ""},
    {"OBJ/box.obj", 12, no_vt},
    {"OBJ/box_UTF16BE.obj", 0, "62 at 143; 62 at 167; 62 at 183; 62 at 200; "},
    {"OBJ/box_longline.obj", 944, no_vt},
    {"OBJ/box_mat_with_spaces.obj", 12, no_vt},
    {"OBJ/box_without_lineending.obj", 12, no_vt},
    {"OBJ/concave_polygon.obj", 64, no_vt},
    {"OBJ/cube_mtllib_after_g.obj", 12, no_vt},
    {"OBJ/cube_usemtl.obj", 12, no_vt},
    // Colours: the model's own form, which reads no empty texture points file.
    {"OBJ/cube_with_vertexcolors.obj", 12, "", false, true},
    {"OBJ/cube_with_vertexcolors_uni.obj", 12, "", false, true},
    {"OBJ/empty_mat.obj", 256, no_vt},
    {"OBJ/multiple_spaces.obj", 1, ""},
    {"OBJ/number_formats.obj", 1, no_vt},
    {"OBJ/point_cloud.obj", 0, no_faces},
    {"OBJ/regr01.obj", 2710, ""},
    {"OBJ/regr_3429812.obj", 4, no_vt, true},
    {"OBJ/space_in_material_name.obj", 64, no_vt},
    {"OBJ/spider.obj", 1368, ""},
    {"OBJ/testline.obj", 0, no_faces},
    {"OBJ/testmixed.obj", 12, no_vt},
    {"OBJ/testpoints.obj", 0, no_faces},
    {"invalid/empty.obj", 0, "62 at 77; 62 at 143; 62 at 167; 62 at 183; 62 at 200; "},
    {"invalid/malformed.obj", 8, "9 at 92; 62 at 167; ", true},
    {"invalid/malformed2.obj", 10, no_vt},
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string dialogs_of(const converter_outcome& outcome) {
    std::string text;
    for (const shown_box& box : outcome.boxes) {
        const char* number = box.title.c_str() + box.title.find('#') + 1;
        text +=
            std::string(number) + " at " + std::to_string(std::atoi(box.text.c_str() + 5)) + "; ";
    }
    return text;
}

// The polygon over the scene's points: its area, and whether its corners lie in
// one plane (only then is the area of a cover of triangles fixed).
double polygon_area(const std::vector<long>& corners, const written_scene& scene, bool& planar) {
    double normal[3] = {0, 0, 0};
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto& p = scene.points.at(corners[i]);
        const auto& q = scene.points.at(corners[(i + 1) % corners.size()]);
        for (int a = 0; a < 3; ++a)
            normal[a] += (p[(a + 1) % 3] - q[(a + 1) % 3]) * (p[(a + 2) % 3] + q[(a + 2) % 3]);
    }
    double length = std::hypot(normal[0], normal[1], normal[2]);
    const auto& origin = scene.points.at(corners[0]);
    double reach = 0, height = 0; // from the first corner: along the plane, and off it
    for (long corner : corners) {
        const auto& p = scene.points.at(corner);
        double off = 0;
        for (int a = 0; a < 3; ++a) off += (p[a] - origin[a]) * normal[a];
        height = std::fmax(height, length > 0 ? std::fabs(off) / length : 0);
        reach = std::fmax(reach, std::hypot(p[0] - origin[0], p[1] - origin[1], p[2] - origin[2]));
    }
    planar = planar && height <= 1e-7 * reach;
    return 0.5 * length;
}

// The area of the model's faces as polygons over the scene's points: each face line
// of three corners or more whose vertex indices all name a point read before it.
// Indices are read here on their own, without the converter's code.
double faces_area(const std::string& obj, const written_scene& scene, bool& planar) {
    double area = 0;
    long points = 0;
    std::istringstream lines(obj);
    for (std::string line; std::getline(lines, line, '\n');) {
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string key, corner;
        fields >> key;
        if (key == "v") ++points;
        if (key != "f") continue;
        std::vector<long> corners;
        bool valid = true;
        while (fields >> corner) {
            long index = std::atol(corner.c_str());
            index = index < 0 ? points + index : index - 1;
            valid = valid && index >= 0 && index < points;
            corners.push_back(index);
        }
        if (valid && corners.size() >= 3) area += polygon_area(corners, scene, planar);
    }
    return area;
}

class corpus_test : public testing::TestWithParam<corpus_model> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillform-corpus-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + directory + "'").c_str()); }
    std::string directory;
};

TEST_P(corpus_test, converts_as_the_model_means) {
    const corpus_model& model = GetParam();
    std::string obj = read_file(corpus + model.path);
    ASSERT_TRUE(!obj.empty() || std::string(model.path) == "invalid/empty.obj")
        << "scripts/install_deps.sh test installs assimp-testmodels";
    std::ofstream(directory + "/model.obj", std::ios::binary) << obj;
    converter_run run;
    run.directory = directory;
    run.answers = {"model.obj", "tex.jpg", "model.wrl"};
    run.box_answers = std::deque<box_answer>(20, box_answer::yes);
    converter_outcome outcome = run_converter(run);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(dialogs_of(outcome), model.dialogs);
    if (model.own_form) {
        // Read back and compared corner by corner with the model, box and all.
        own_scene own = read_own_scene(read_file(directory + "/model.wrl"));
        EXPECT_EQ(own_scene_differences(own, read_reference_model(obj), false), "");
        size_t triangles = 0;
        for (const own_shape& shape : own.shapes) triangles += shape.coordinate_triangles.size();
        EXPECT_EQ(triangles, model.triangles);
        return;
    }
    written_scene scene = read_written_scene(read_file(directory + "/model.wrl"));
    if (model.triangles == 0) { // the index reads met an empty file: one line of -1
        using triple = std::array<long, 3>;
        EXPECT_EQ(scene.coordinate_triangles, (std::vector<triple>{triple{-1, -1, -1}}));
        return;
    }
    EXPECT_EQ(scene_problems(scene), "");
    EXPECT_EQ(scene.coordinate_triangles.size(), model.triangles);
    bool planar = true;
    double expected = faces_area(obj, scene, planar);
    if (planar) {
        EXPECT_NEAR(triangles_area(scene), expected, 1e-9 + 1e-6 * expected);
    }
    EXPECT_EQ(planar, !model.twisted);
}

std::string model_name(const testing::TestParamInfo<corpus_model>& info) {
    std::string name = info.param.path;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(assimp_testmodels, corpus_test, testing::ValuesIn(models), model_name);
} // namespace
