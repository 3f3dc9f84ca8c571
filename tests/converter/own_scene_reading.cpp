// Reading a scene of the model's own form, reading an OBJ model on its own, and the
// comparison of what the two mean.
#include "tests/converter/own_scene_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace {
// The items of a list that begins at line `at` + 1, up to its "]"; each must end with
// a comma (the form's last item too: no closing point).
std::vector<std::string> list_from(const std::vector<std::string>& lines, size_t& at,
                                   std::string& problems) {
    // On return `at` stands on the "]" line, or at lines.size() when the text runs out, so the
    // caller's own ++at goes on after the list.
    std::vector<std::string> items;
    for (++at; at < lines.size() && lines[at] != "]"; ++at) {
        // A bad item is reported but still kept, so the number of items stays equal to the number
        // of lines in the list.
        if (lines[at].empty() || lines[at].back() != ',')
            problems += "a list item without its comma: '" + lines[at] + "'; ";
        items.push_back(lines[at]);
    }
    if (at == lines.size()) problems += "a list without its end; ";
    return items;
}

// Each item is read as `n` numbers parted by white space; the comma after the last number ends it
// and stays unread. An item with too few numbers is reported and still pushed, with zeros for what
// is missing, so later indices into the list keep their meaning.
template <size_t n>
std::vector<std::array<double, n>> numbers_of(const std::vector<std::string>& items,
                                              std::string& problems) {
    std::vector<std::array<double, n>> values;
    for (const std::string& item : items) {
        std::array<double, n> v{};
        std::istringstream in(item);
        for (double& x : v) in >> x;
        if (!in) problems += "not " + std::to_string(n) + " numbers: '" + item + "'; ";
        values.push_back(v);
    }
    return values;
}

std::vector<std::array<long, 3>> triangles_of(const std::vector<std::string>& items,
                                              std::string& problems) {
    std::vector<std::array<long, 3>> triangles;
    for (const std::string& item : items) {
        std::array<long, 3> t{};
        char tail[8] = {};
        // All four fields must be read, so "0, 1, 2, -1," gives {0, 1, 2}, while a line with four
        // corners fails because its fourth field is not "-1,". The width 7 leaves room in `tail`
        // for the closing null.
        if (std::sscanf(item.c_str(), " %ld , %ld , %ld ,%7s", &t[0], &t[1], &t[2], tail) != 4 ||
            std::string(tail) != "-1,")
            problems += "not an index line: '" + item + "'; ";
        triangles.push_back(t);
    }
    return triangles;
}

std::vector<std::string> split_lines(const std::string& text, std::string& problems) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        // A bare LF is reported and the splitting goes on, so one text can yield several problems.
        if (end == start || text[end - 1] != '\r') problems += "a line without CR LF; ";
        // The length leaves out the CR: for "Group {" and CR LF at the start, the LF is at 8 and 8
        // - 0 - 1 = 7 characters are kept. An empty line has nothing to leave out.
        lines.push_back(text.substr(start, end - start - (end > start ? 1 : 0)));
    }
    // Text after the last LF is reported and does not become a line; an empty text gives no lines
    // and no problem here.
    if (start != text.size()) problems += "a last line without its end; ";
    return lines;
}

// One OBJ index, 1-based or relative, 0-based here; -1 when missing or wrong.
long resolve(const std::string& text, size_t count) {
    if (text.empty()) return -1;
    long value = std::atol(text.c_str());
    // With 8 elements read so far, "3" gives 2, "-1" gives 8 - 1 = 7, and both "0" and "9" fall
    // outside the range and give -1.
    long index = value < 0 ? static_cast<long>(count) + value : value - 1;
    return index >= 0 && static_cast<size_t>(index) < count ? index : -1;
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// Used for messages only. The stream prints six significant digits, so two values that compare as
// unequal can look the same in a message.
std::string text_of(const std::array<double, 3>& v) {
    std::ostringstream out;
    out << v[0] << " " << v[1] << " " << v[2];
    return out.str();
}
} // namespace

// Walks the lines once, with `at` shared by this loop, next_is and list_from, each of which moves
// it past what it has read. Problems are gathered as text and never stop the reading, so the
// shapes may be partly filled when `problems` is not empty.
own_scene read_own_scene(const std::string& vrml) {
    own_scene scene;
    std::string& problems = scene.problems;
    scene.lines = split_lines(vrml, problems);
    const std::vector<std::string>& lines = scene.lines;
    const std::vector<std::string> head = {
        "#VRML V2.0 utf8", "# converter QUILLFORM by Arvendel arvendel@quillform.example", " ",
        "Group {", "children ["};
    // The size test comes first: it keeps both the comparison with `head` and the look at the last
    // two lines within the vector.
    if (lines.size() < head.size() + 2 || !std::equal(head.begin(), head.end(), lines.begin()) ||
        lines[lines.size() - 2] != "]" || lines.back() != "}")
        problems += "not the template's first and last lines; ";
    own_shape* shape = nullptr;
    bool in_appearance = false;
    for (size_t at = 0; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        if (line == "Shape {") {
            // Growing the vector may move the earlier shapes, so `shape` is taken anew after each
            // emplace_back.
            scene.shapes.emplace_back();
            shape = &scene.shapes.back();
            in_appearance = false;
            continue;
        }
        if (!shape) continue;
        // The appearance runs from this keyword, itself included, up to but without "geometry".
        // Its lines are stored unparsed, and no list is looked for among them.
        if (line == "appearance") in_appearance = true;
        if (line == "geometry") in_appearance = false;
        if (in_appearance) {
            shape->appearance.push_back(line);
            continue;
        }
        // Called only after the keyword before it has matched. On success it steps `at` onto the
        // line that opens the list, where list_from expects it; on failure `at` stays put and the
        // list is left empty.
        auto next_is = [&](const char* text) {
            if (at + 1 < lines.size() && lines[at + 1] == text) return ++at, true;
            problems += std::string("no '") + text + "' after '" + line + "'; ";
            return false;
        };
        if (line == "Coordinate {" && next_is("point [")) {
            shape->points = numbers_of<3>(list_from(lines, at, problems), problems);
        } else if (line == "Color {" && next_is("color [")) {
            shape->colours = numbers_of<3>(list_from(lines, at, problems), problems);
            // The flag tells a list that is present but empty from one that is absent.
            shape->colour_list = true;
        } else if (line == "TextureCoordinate {" && next_is("point [")) {
            shape->texture_points = numbers_of<2>(list_from(lines, at, problems), problems);
            shape->texture_list = true;
        } else if (line == "Normal {" && next_is("vector [")) {
            shape->normals = numbers_of<3>(list_from(lines, at, problems), problems);
            shape->normal_list = true;
        } else if (line == "coordIndex [") {
            // The bracket is on the keyword's own line here, so `at` already stands where
            // list_from needs it.
            shape->coordinate_triangles = triangles_of(list_from(lines, at, problems), problems);
        } else if (line == "texCoordIndex [") {
            shape->texture_triangles = triangles_of(list_from(lines, at, problems), problems);
        } else if (line == "normalIndex [") {
            shape->normal_triangles = triangles_of(list_from(lines, at, problems), problems);
        }
    }
    return scene;
}

// Reads the OBJ text line by line, with the current material carried from one face to the next.
// Keys other than usemtl, v, vt, vn and f have no effect.
reference_model read_reference_model(const std::string& obj) {
    reference_model model;
    std::istringstream lines(obj);
    std::string material;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Cuts off a comment; without a '#', find gives npos and substr keeps the whole line.
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string key;
        fields >> key;
        std::vector<double> numbers;
        if (key == "usemtl") {
            // Cleared first because getline leaves the string as it was when nothing follows the
            // key; a bare "usemtl" thus means the empty name. Spaces inside a name are kept, those
            // around it dropped.
            material.clear();
            std::getline(fields >> std::ws, material);
            while (!material.empty() && (material.back() == ' ' || material.back() == '\t'))
                material.pop_back();
            continue;
        }
        if (key != "f") {
            for (double x; fields >> x;) numbers.push_back(x);
            // Missing numbers count as 0, so "vt 0.5" becomes {0.5, 0} and the fixed indices below
            // are always valid.
            numbers.resize(std::max<size_t>(numbers.size(), 3), 0.0);
        }
        if (key == "v") {
            model.points.push_back({numbers[0], numbers[1], numbers[2]});
            // -1 marks a point without a colour and cannot be mistaken for one, as real colours
            // are clamped to 0..1: "v 1 2 3 0.5 1.2 0" gives 0.5, 1, 0. One entry is pushed for
            // each point, so `colours` and `points` share their indices.
            std::array<double, 3> colour{-1, -1, -1};
            if (numbers.size() >= 6)
                for (int i = 0; i < 3; ++i) colour[i] = std::clamp(numbers[3 + i], 0.0, 1.0);
            model.colours.push_back(colour);
        } else if (key == "vt") {
            model.texture_points.push_back({numbers[0], numbers[1]});
        } else if (key == "vn") {
            model.normals.push_back({numbers[0], numbers[1], numbers[2]});
        } else if (key == "f") {
            std::vector<reference_corner> corners;
            bool normals = true;
            for (std::string field; fields >> field;) {
                // Empty parts stay in place: "3//5" gives "3", "" and "5", and the empty one
                // resolves to -1.
                std::vector<std::string> parts(3);
                size_t part = 0;
                for (char c : field) {
                    if (c == '/')
                        ++part;
                    else if (part < 3)
                        parts[part] += c;
                }
                // The counts are those at this line of the file, since relative indices count back
                // from the elements read so far.
                reference_corner corner{resolve(parts[0], model.points.size()),
                                        resolve(parts[1], model.texture_points.size()),
                                        resolve(parts[2], model.normals.size())};
                // One corner without a valid normal makes the whole face count as having none.
                normals = normals && corner.normal >= 0;
                corners.push_back(corner);
            }
            // Splits the face as a fan around its first corner: a, b, c, d gives (a, b, c) and (a,
            // c, d). Fewer than three corners give no triangle.
            for (size_t k = 1; k + 1 < corners.size(); ++k)
                model.triangles.push_back(
                    {material, normals, {corners[0], corners[k], corners[k + 1]}});
        }
    }
    return model;
}

// Pairs Shapes with parts, and triangles within them, by position, so order matters as well as
// content. An empty result means no difference was found; the reader's own problems come first in
// the text.
std::string own_scene_differences(const own_scene& scene, const reference_model& model,
                                  bool flipped) {
    std::ostringstream out;
    out << scene.problems;
    // The model's parts in the order of their first triangles, and their triangles.
    std::map<std::pair<std::string, bool>, size_t> part_of;
    std::vector<std::vector<const reference_triangle*>> parts;
    for (const reference_triangle& t : model.triangles) {
        // parts.size() is the index a new part will get; a known key keeps its old one. Materials
        // red, blue, red give parts 0 and 1, with the third triangle joining part 0.
        auto [found, added] = part_of.emplace(std::make_pair(t.material, t.normals), parts.size());
        if (added) parts.emplace_back();
        parts[found->second].push_back(&t);
    }
    // With unequal counts the pairing by position would mean nothing, so the comparison ends here.
    if (scene.shapes.size() != parts.size()) {
        out << scene.shapes.size() << " Shapes for " << parts.size() << " parts; ";
        return out.str();
    }
    // Minimum and maximum for each axis in turn, started inside out so that the first point sets
    // both.
    double box[6] = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
    std::vector<bool> used(model.points.size());
    for (size_t s = 0; s < parts.size(); ++s) {
        const own_shape& shape = scene.shapes[s];
        std::string where = "Shape " + std::to_string(s) + ": ";
        for (const auto& p : shape.points)
            for (int a = 0; a < 3; ++a)
                box[2 * a] = std::min(box[2 * a], p[a]),
                        box[2 * a + 1] = std::max(box[2 * a + 1], p[a]);
        // The flag is part of the key, so the first triangle speaks for its whole part.
        bool normals = parts[s][0]->normals;
        if (shape.normal_list != normals) out << where << "normals " << shape.normal_list << "; ";
        // Texture points are expected in every Shape as soon as the model has any, even where the
        // part's own faces name none.
        if (shape.texture_list != !model.texture_points.empty())
            out << where << "texture points " << shape.texture_list << "; ";
        if (shape.colour_list && shape.colours.size() != shape.points.size())
            out << where << shape.colours.size() << " colours for " << shape.points.size()
                << " points; ";
        // The loops below index these lists by triangle number, so their lengths must agree first.
        // Skipping the part also leaves its points unmarked in `used`, which can bring a bounding
        // box message as a consequence.
        if (shape.coordinate_triangles.size() != parts[s].size() ||
            (shape.texture_list && shape.texture_triangles.size() != parts[s].size()) ||
            (normals && shape.normal_triangles.size() != parts[s].size())) {
            out << where << "index lists of " << shape.coordinate_triangles.size() << ", "
                << shape.texture_triangles.size() << ", " << shape.normal_triangles.size()
                << " for " << parts[s].size() << " triangles; ";
            continue;
        }
        // A point without a colour shows the Shape's diffuse colour.
        std::array<double, 3> diffuse{0.8, 0.8, 0.8};
        // The offset 13 is the length of "diffuseColor " with its space. Without such a line the
        // 0.8 grey stands, which is VRML's default.
        for (const std::string& line : shape.appearance)
            if (line.rfind("diffuseColor ", 0) == 0)
                std::sscanf(line.c_str() + 13, "%lf %lf %lf", &diffuse[0], &diffuse[1],
                            &diffuse[2]);
        for (size_t j = 0; j < parts[s].size(); ++j) {
            const reference_triangle& t = *parts[s][j];
            for (int c = 0; c < 3; ++c) {
                const reference_corner& corner = t.corners[c];
                std::string at =
                    where + "triangle " + std::to_string(j) + " corner " + std::to_string(c) + ": ";
                used[static_cast<size_t>(corner.vertex)] = true;
                long p = shape.coordinate_triangles[j][c];
                if (p < 0 || static_cast<size_t>(p) >= shape.points.size()) {
                    out << at << "point index " << p << " outside the list; ";
                    continue;
                }
                // Compared exactly, without tolerance: the number in the scene must read back as
                // the same double as the one in the OBJ text.
                if (shape.points[p] != model.points[corner.vertex])
                    out << at << "point " << text_of(shape.points[p]) << " for "
                        << text_of(model.points[corner.vertex]) << "; ";
                if (shape.colour_list) {
                    std::array<double, 3> expected = model.colours[corner.vertex];
                    if (expected[0] < 0) expected = diffuse;
                    if (shape.colours[p] != expected)
                        out << at << "colour " << text_of(shape.colours[p]) << " for "
                            << text_of(expected) << "; ";
                }
                if (shape.texture_list) {
                    long q = shape.texture_triangles[j][c];
                    // A corner without a texture index is expected to show the model's first
                    // texture point.
                    long k = corner.texture < 0 ? 0 : corner.texture;
                    if (q < 0 || static_cast<size_t>(q) >= shape.texture_points.size()) {
                        out << at << "texture index " << q << " outside the list; ";
                    } else {
                        std::array<double, 2> expected = model.texture_points[k];
                        // Only the second coordinate is mirrored: 0.25 becomes 0.75.
                        if (flipped) expected[1] = 1 - expected[1];
                        for (int a = 0; a < 2; ++a)
                            if (!near(shape.texture_points[q][a], expected[a], 5.01e-5))
                                out << at << "texture point " << shape.texture_points[q][a]
                                    << " for " << expected[a] << "; ";
                    }
                }
                // A true flag means that each corner's normal index was resolved, so it can be
                // used below without a test.
                if (normals) {
                    long n = shape.normal_triangles[j][c];
                    if (n < 0 || static_cast<size_t>(n) >= shape.normals.size())
                        out << at << "normal index " << n << " outside the list; ";
                    else if (shape.normals[n] != model.normals[corner.normal])
                        out << at << "normal " << text_of(shape.normals[n]) << " for "
                            << text_of(model.normals[corner.normal]) << "; ";
                }
            }
        }
    }
    // The box of the model's points (those the faces use, in a scene of several Shapes,
    // which holds no other).
    double expected[6] = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
    for (size_t k = 0; k < model.points.size(); ++k) {
        // With a single Shape, points that no face uses count towards the box too.
        if (scene.shapes.size() > 1 && !used[k]) continue;
        for (int a = 0; a < 3; ++a)
            expected[2 * a] = std::min(expected[2 * a], model.points[k][a]),
                         expected[2 * a + 1] = std::max(expected[2 * a + 1], model.points[k][a]);
    }
    // Without Shapes `box` is still inside out and is not compared. Equal infinities compare as
    // equal, so no points on either side is no difference.
    if (!scene.shapes.empty() && !std::equal(box, box + 6, expected)) {
        out << "bounding box";
        for (double b : box) out << " " << b;
        out << " for";
        for (double b : expected) out << " " << b;
        out << "; ";
    }
    return out.str();
}
