// Reading back a scene of the model's own form, and checking what it means against
// the OBJ model read here on its own: for every Shape and every triangle, the corners'
// positions, texture points, normals and colours must be the model's, the Shapes must
// be the model's parts (a material group's faces with normals at every corner, or the
// others) in the order of their first faces, and the scene's bounding box the model's.
#pragma once
#include <array>
#include <string>
#include <vector>

struct own_shape {
    std::vector<std::string> appearance; // the lines from "appearance" to "geometry"
    std::vector<std::array<double, 3>> points, colours, normals;
    std::vector<std::array<double, 2>> texture_points;
    std::vector<std::array<long, 3>> coordinate_triangles, texture_triangles, normal_triangles;
    bool colour_list = false, texture_list = false, normal_list = false;
};

struct own_scene {
    std::vector<own_shape> shapes;
    std::vector<std::string> lines; // every line, without its CR LF
    std::string problems;           // what could not be read as the form has it; "" none
};

own_scene read_own_scene(const std::string& vrml);

// What the test makes of an OBJ model (triangles and convex polygons, cut as fans).
struct reference_corner {
    long vertex = 0, texture = -1, normal = -1; // 0-based; -1 none
};
struct reference_triangle {
    std::string material;
    bool normals = false; // every corner of its face names a normal
    std::array<reference_corner, 3> corners;
};
struct reference_model {
    std::vector<std::array<double, 3>> points, normals;
    std::vector<std::array<double, 3>> colours; // by point; -1s for a point without one
    std::vector<std::array<double, 2>> texture_points;
    std::vector<reference_triangle> triangles;
};

reference_model read_reference_model(const std::string& obj);

// The differences between the scene and the model ("" when none). `flipped`: the
// texture points' v was written as 1 - v. A corner without a texture point names the
// first. A point without a colour, in a Shape with colours, shows the Shape's diffuse
// colour (VRML's 0.8 when it has none).
std::string own_scene_differences(const own_scene& scene, const reference_model& model,
                                  bool flipped);
