// Reading the converter's VRML output back into lists.
#include "tests/converter/vrml_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {
// Reads the VRML text by its fixed layout: it is split into lines, then one cursor moves forward
// through four lists, the points, texture points, coordinate triangles and texture triangles. The
// order matters because both point lists open with the same line and are told apart only by which
// comes first. A failure does not stop the reading; it lowers a shared flag that ends up as
// well_formed. The area and the problem report are then worked out from the filled scene.
std::vector<std::string> split_lines(const std::string& text, bool& crlf) {
    std::vector<std::string> lines;
    crlf = true;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        if (end == start || text[end - 1] != '\r') crlf = false;
        lines.push_back(text.substr(start, end - start - (end > start ? 1 : 0)));
    }
    // Text after the last LF is not added as a line; it only lowers the flag.
    if (start != text.size()) crlf = false;
    return lines;
}

// The lines between the first line equal to `opening` at or after `at` and the
// next "]"; `at` moves past that "]".
std::vector<std::string> list_after(const std::vector<std::string>& lines,
                                    const std::string& opening, size_t& at, bool& found) {
    std::vector<std::string> items;
    while (at < lines.size() && lines[at] != opening) ++at;
    found = found && at < lines.size();
    // If the opening line was missing, the cursor is already at the end, so this list and those
    // after it come back empty with found false.
    for (++at; at < lines.size() && lines[at] != "]"; ++at) items.push_back(lines[at]);
    found = found && at < lines.size();
    ++at;
    return items;
}

std::array<long, 3> index_triple(const std::string& line, bool& ok) {
    std::array<long, 3> triple{};
    char tail[8] = {};
    // Blanks in the format match any run of blanks, even none, so "0, 1, 2, -1," gives 0, 1, 2 and
    // the tail "-1,". The width 7 leaves room in tail for the terminator.
    bool read = std::sscanf(line.c_str(), " %ld , %ld , %ld ,%7s", &triple[0], &triple[1],
                            &triple[2], tail) == 4;
    ok = ok && read && std::string(tail) == "-1,";
    return triple;
}

double triangle_area(const std::array<double, 3>& a, const std::array<double, 3>& b,
                     const std::array<double, 3>& c) {
    // Half the length of the cross product of two edges: corners (0,0,0), (3,0,0) and (0,4,0) give
    // n = (0,0,12) and area 6.
    double u[3], v[3];
    for (int i = 0; i < 3; ++i) u[i] = b[i] - a[i], v[i] = c[i] - a[i];
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return 0.5 * std::hypot(n[0], n[1], n[2]);
}

bool inside(const std::array<long, 3>& triple, size_t limit) {
    for (long index : triple)
        if (index < 0 || static_cast<size_t>(index) >= limit) return false;
    return true;
}
} // namespace

written_scene read_written_scene(const std::string& vrml) {
    written_scene scene;
    bool ok = true;
    // This call overwrites the flag, so it has to come before the steps that can only lower it.
    scene.lines = split_lines(vrml, ok);
    size_t at = 0;
    for (const std::string& line : list_after(scene.lines, "point [", at, ok)) {
        std::array<double, 3> p{};
        bool read = std::sscanf(line.c_str(), "%lf %lf %lf", &p[0], &p[1], &p[2]) == 3;
        ok = ok && read;
        // A line that failed to parse is stored too, so the points after it keep their indices.
        scene.points.push_back(p);
    }
    ok = ok && !scene.points.empty(); // the closing point
    // The guard is needed because pop_back on an empty vector is undefined.
    if (!scene.points.empty()) scene.points.pop_back();
    for (const std::string& line : list_after(scene.lines, "point [", at, ok)) {
        std::array<double, 2> p{};
        bool read = std::sscanf(line.c_str(), "%lf %lf", &p[0], &p[1]) == 2;
        ok = ok && read;
        scene.texture_points.push_back(p);
    }
    ok = ok && !scene.texture_points.empty();
    if (!scene.texture_points.empty()) scene.texture_points.pop_back();
    for (const std::string& line : list_after(scene.lines, "coordIndex [", at, ok))
        scene.coordinate_triangles.push_back(index_triple(line, ok));
    for (const std::string& line : list_after(scene.lines, "texCoordIndex [", at, ok))
        scene.texture_triangles.push_back(index_triple(line, ok));
    scene.well_formed = ok;
    return scene;
}

// Indices go through at(), so one outside the points, negative ones included, throws
// std::out_of_range instead of reading stray memory.
double triangles_area(const written_scene& scene) {
    double area = 0;
    for (const std::array<long, 3>& t : scene.coordinate_triangles)
        area += triangle_area(scene.points.at(t[0]), scene.points.at(t[1]), scene.points.at(t[2]));
    return area;
}

std::string scene_problems(const written_scene& scene) {
    std::ostringstream problems;
    if (!scene.well_formed) problems << "lists or line ends not as the template has them; ";
    const std::vector<std::string> tail = {"]", "}", "}", "]", "}"};
    // The size is tested first, as stepping back five lines from the end is only valid when there
    // are that many.
    if (scene.lines.size() < tail.size() ||
        !std::equal(tail.begin(), tail.end(), scene.lines.end() - tail.size()))
        problems << "the file does not end with the template's last lines; ";
    if (scene.coordinate_triangles.size() != scene.texture_triangles.size())
        problems << "index lists of different lengths; ";
    // No face names the closing point of the points; a corner without a texture
    // index names the first texture point, which is the closing one in a model
    // without any.
    for (const auto& t : scene.coordinate_triangles)
        if (!inside(t, scene.points.size())) {
            // One message covers the whole list, however many triangles are out of range.
            problems << "coordinate index outside the points; ";
            break;
        }
    // With no texture points the limit becomes 1, so index 0 passes and index 1 is reported.
    for (const auto& t : scene.texture_triangles)
        if (!inside(t, std::max<size_t>(scene.texture_points.size(), 1))) {
            problems << "texture index outside the texture points; ";
            break;
        }
    return problems.str();
}
