// Generated messy models, converted through the real converter: random separators
// (blanks, tabs, runs of both), CR/LF mixes, relative indices, convex and concave
// planar polygons at any slant, corners with and without texture or normal indices,
// comments and other records. Whatever the mess, the scene must hold n - 2 triangles
// for each polygon of n corners, cover exactly the polygons' area, and pair every
// vertex with the texture point its corner named.
#include "tests/converter/harness.h"
#include "tests/converter/vrml_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace {
struct generated_model {
    std::string obj;
    size_t triangles = 0;
    double area = 0;
    std::set<std::pair<long, long>> corners; // (point, texture point), counted from 0
    std::vector<int> polygon_of_point;
    size_t texture_points = 0;
};

class model_writer {
  public:
    explicit model_writer(unsigned seed) : random(seed) {}

    generated_model make(int polygons) {
        line("# a generated model");
        line("mtllib messy.mtl");
        texture_point(0.5, 0.5); // what a corner without a texture index gets
        for (int p = 0; p < polygons; ++p) polygon(p);
        return model;
    }

  private:
    int pick(int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); }
    double uniform(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    }
    std::string separator() {
        static const char* const runs[] = {" ", " ", " ", "\t", "  ", " \t ", "\t\t"};
        return runs[pick(7)];
    }
    void line(const std::string& text) {
        static const char* const ends[] = {"\n", "\r\n", "\r", "\n\r"};
        model.obj += std::string(pick(3) == 0 ? "  " : "") + text + (pick(4) == 0 ? " \t" : "") +
                     ends[pick(4)];
    }
    std::string number(double value) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", value);
        return text;
    }
    void texture_point(double u, double v) {
        line("vt" + separator() + number(u) + separator() + number(v));
        ++model.texture_points;
    }
    void chatter() {
        static const char* const records[] = {"# a comment", "g part",   "s off",
                                              "usemtl skin", "vn 0 0 1", "o piece"};
        if (pick(3) == 0) line(records[pick(6)]);
    }

    // A star-shaped polygon (convex when every radius is the same) laid into a plane
    // of random slant, its points and texture points, then its face record.
    void polygon(int number_in_model) {
        int n = 3 + pick(8);
        bool convex = pick(2) == 0, reversed = pick(2) == 0;
        std::vector<double> angle(n), x(n), y(n);
        double total = 0;
        for (double& a : angle) total += a = uniform(1, 2);
        double scale = uniform(0.5, 3), turned = 0;
        for (int i = 0; i < n; ++i) {
            double radius = scale * (convex ? 1 : uniform(0.3, 1));
            x[i] = radius * std::cos(turned), y[i] = radius * std::sin(turned);
            turned += 2 * M_PI * angle[reversed ? n - 1 - i : i] / total * (reversed ? -1 : 1);
        }
        double twice_area = 0;
        for (int i = 0; i < n; ++i) twice_area += x[i] * y[(i + 1) % n] - x[(i + 1) % n] * y[i];
        model.area += std::fabs(twice_area) / 2;
        model.triangles += static_cast<size_t>(n - 2);
        lay_out(x, y, number_in_model);
    }

    void lay_out(const std::vector<double>& x, const std::vector<double>& y, int number_in_model) {
        double normal[3] = {uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)};
        double length = std::hypot(normal[0], normal[1], normal[2]);
        for (double& c : normal) c /= length;
        double helper[3] = {1, 0, 0};
        if (std::fabs(normal[0]) > 0.8) helper[0] = 0, helper[1] = 1;
        double u[3], w[3], centre[3];
        for (int a = 0; a < 3; ++a) centre[a] = uniform(-5, 5);
        for (int a = 0; a < 3; ++a) // u = helper x normal, w = normal x u
            u[a] = helper[(a + 1) % 3] * normal[(a + 2) % 3] -
                   helper[(a + 2) % 3] * normal[(a + 1) % 3];
        length = std::hypot(u[0], u[1], u[2]);
        for (double& c : u) c /= length;
        for (int a = 0; a < 3; ++a)
            w[a] = normal[(a + 1) % 3] * u[(a + 2) % 3] - normal[(a + 2) % 3] * u[(a + 1) % 3];
        size_t first_point = model.polygon_of_point.size(), first_texture = model.texture_points;
        for (size_t i = 0; i < x.size(); ++i) {
            std::string text = "v";
            for (int a = 0; a < 3; ++a)
                text += separator() + number(centre[a] + x[i] * u[a] + y[i] * w[a]);
            line(text);
            model.polygon_of_point.push_back(number_in_model);
            chatter();
            texture_point(uniform(0, 1), uniform(0, 1));
        }
        face(first_point, first_texture, x.size());
    }

    // An index as absolute or relative, at random.
    std::string index(size_t zero_based, size_t read_so_far) {
        if (pick(2) == 0) return std::to_string(zero_based + 1);
        return std::to_string(static_cast<long>(zero_based) - static_cast<long>(read_so_far));
    }

    void face(size_t first_point, size_t first_texture, size_t n) {
        std::string text = "f";
        for (size_t i = 0; i < n; ++i) {
            size_t point = first_point + i, texture = first_texture + i;
            std::string v = index(point, model.polygon_of_point.size());
            std::string t = index(texture, model.texture_points);
            int form = pick(4); // v, v/vt, v//vn, v/vt/vn
            if (form == 0) text += separator() + v;
            if (form == 1) text += separator() + v + "/" + t;
            if (form == 2) text += separator() + v + "//1";
            if (form == 3) text += separator() + v + "/" + t + "/1";
            bool textured = form == 1 || form == 3;
            model.corners.insert(
                {static_cast<long>(point), textured ? static_cast<long>(texture) : 0});
        }
        line(text + (pick(4) == 0 ? " # a note" : ""));
        chatter();
    }

    std::mt19937 random;
    generated_model model;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every corner of every triangle is a corner of one polygon's face record, with the
// texture point that corner named, and the three corners come from one polygon.
std::string corner_problems(const written_scene& scene, const generated_model& model) {
    for (size_t t = 0; t < scene.coordinate_triangles.size(); ++t) {
        const auto& points = scene.coordinate_triangles[t];
        const auto& textures = scene.texture_triangles.at(t);
        for (int c = 0; c < 3; ++c)
            if (!model.corners.count({points[c], textures[c]}))
                return "triangle " + std::to_string(t) +
                       " pairs a point with a texture point "
                       "that no corner named; ";
        int polygon = model.polygon_of_point.at(points[0]);
        if (model.polygon_of_point.at(points[1]) != polygon ||
            model.polygon_of_point.at(points[2]) != polygon)
            return "triangle " + std::to_string(t) + " spans two polygons; ";
    }
    return "";
}

TEST(messy_models, convert_to_the_triangles_they_mean) {
    char pattern[] = "/tmp/quillform-messy-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string directory = pattern;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        generated_model model = model_writer(seed).make(25);
        std::ofstream(directory + "/messy.obj", std::ios::binary) << model.obj;
        converter_run run;
        run.directory = directory;
        run.answers = {"messy.obj", "messy.jpg", "messy.wrl"};
        converter_outcome outcome = run_converter(run);
        EXPECT_EQ(outcome.status, 0) << "seed " << seed;
        EXPECT_TRUE(outcome.boxes.empty()) << "seed " << seed << ": " << outcome.boxes[0].text;
        written_scene scene = read_written_scene(read_file(directory + "/messy.wrl"));
        EXPECT_EQ(scene_problems(scene), "") << "seed " << seed;
        EXPECT_EQ(scene.points.size(), model.polygon_of_point.size()) << "seed " << seed;
        EXPECT_EQ(scene.texture_points.size(), model.texture_points) << "seed " << seed;
        EXPECT_EQ(scene.coordinate_triangles.size(), model.triangles) << "seed " << seed;
        EXPECT_NEAR(triangles_area(scene), model.area, 1e-7 * model.area) << "seed " << seed;
        EXPECT_EQ(corner_problems(scene, model), "") << "seed " << seed;
    }
    std::system(("rm -rf '" + directory + "'").c_str());
}
} // namespace
