// Reads back the lists of a VRML file the converter wrote, so that tests can check
// what the scene means (how many triangles, what area, which indices) rather than
// only its text.
#pragma once
#include <array>
#include <string>
#include <vector>

struct written_scene {
    std::vector<std::array<double, 3>> points;         // without the closing point
    std::vector<std::array<double, 2>> texture_points; // without the closing point
    std::vector<std::array<long, 3>> coordinate_triangles;
    std::vector<std::array<long, 3>> texture_triangles;
    std::vector<std::string> lines; // every line, without its CR LF
    bool well_formed = false;       // every list found, every line as the template has it
};

written_scene read_written_scene(const std::string& vrml);

// The area of the triangles over the scene's points.
double triangles_area(const written_scene& scene);

// A text of the problems with the scene's indices and template ("" when none):
// every index inside its list, the two index lists of equal length, the last lines
// those of the template.
std::string scene_problems(const written_scene& scene);
