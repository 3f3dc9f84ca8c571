// Checks the scenes of the conversion benchmark (tests/bench/floor_bench.sh) against
// references that owe nothing to the converter.
//
//   scene_check indices MODEL.obj SCENE.wrl
//     Reads both files as streams, so that a 5 GB model needs no more memory than a
//     small one, and checks every line of the scene's coordIndex and texCoordIndex
//     lists: one line per triangle of the model, in the model's order, giving that
//     triangle's point and texture point indices counted from 0 (relative indices
//     resolved, a corner without a texture index giving 0), then -1. It takes models of
//     triangles (faces of fewer corners are skipped, as the converter skips them) and
//     scenes of one Shape.
//   scene_check compare SCENE.wrl OTHER.wrl
//     Reads two scenes of one Shape and says where they differ: the number of points
//     and texture points, their values (v as it is, or as 1 - v), and the faces: the
//     same index lists, or one scene's polygons cut into the other's triangles, each
//     triangle made of its polygon's corners.
//
// Exit status: 0 when the check holds, 1 when it does not, 2 when it cannot be made.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void cannot_check(const std::string& why) {
    std::fprintf(stderr, "scene_check: %s\n", why.c_str());
    std::exit(2);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (is_blank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (is_blank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// A whole number with an optional sign, filling all of `text`.
bool whole_number(std::string_view text, int64_t& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// ---- streaming lines

// The lines of a file, LF or CR LF, without their line ends, read in 1 MB blocks.
struct line_reader {
    std::string path;
    std::FILE* file;
    std::vector<char> buffer = std::vector<char>(1 << 20);
    size_t start = 0, end = 0;
    bool at_end = false;
    int64_t number = 0; // of the last line given

    explicit line_reader(const std::string& name)
        : path(name), file(std::fopen(name.c_str(), "rb")) {
        if (!file) cannot_check(path + ": " + std::strerror(errno));
    }
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;
    ~line_reader() { std::fclose(file); }

    bool next(std::string_view& line) {
        for (;;) {
            char* from = buffer.data() + start;
            if (auto* found = static_cast<char*>(std::memchr(from, '\n', end - start))) {
                size_t length = static_cast<size_t>(found - from);
                start += length + 1;
                return give(line, {from, length});
            }
            if (at_end) {
                if (start == end) return false;
                std::string_view rest(from, end - start);
                start = end;
                return give(line, rest);
            }
            size_t rest = end - start;
            std::memmove(buffer.data(), from, rest);
            start = 0;
            end = rest;
            if (end == buffer.size()) buffer.resize(buffer.size() * 2);
            size_t got = std::fread(buffer.data() + end, 1, buffer.size() - end, file);
            if (got == 0 && std::ferror(file)) cannot_check(path + ": read failed");
            end += got;
            at_end = got == 0;
        }
    }
    bool give(std::string_view& line, std::string_view text) {
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        line = text;
        ++number;
        return true;
    }
};

// ---- the model's triangles, as its face statements give them

struct triangle {
    int64_t point[3];
    int64_t texture[3];
    int64_t line;
};

struct model_faces {
    line_reader lines;
    int64_t points = 0, texture_points = 0;
    explicit model_faces(const std::string& path) : lines(path) {}

    // An index of a corner counted from 0; relative ones count back from the records
    // read so far.
    int64_t resolved(std::string_view field, int64_t records, const char* what) {
        int64_t index = 0;
        if (!whole_number(field, index) || index == 0 || index > records || -index > records)
            cannot_check(lines.path + ":" + std::to_string(lines.number) + ": " + what +
                         " index '" + std::string(field) +
                         "' that the model does not give: the check takes valid faces only");
        return index > 0 ? index - 1 : records + index;
    }

    // The corners of a face line after its "f": true for a triangle, false for a face of
    // fewer corners (which the converter skips); a polygon cannot be checked.
    bool read_face(std::string_view rest, triangle& face) {
        size_t hash = rest.find('#');
        if (hash != std::string_view::npos) rest = rest.substr(0, hash);
        int corners = 0;
        for (size_t at = 0; at < rest.size();) {
            while (at < rest.size() && (is_blank(rest[at]) || rest[at] == '\r')) ++at;
            size_t from = at;
            while (at < rest.size() && !is_blank(rest[at]) && rest[at] != '\r') ++at;
            if (at == from) break;
            if (corners == 3)
                cannot_check(lines.path + ":" + std::to_string(lines.number) +
                             ": a polygon; the check takes models of triangles");
            std::string_view corner = rest.substr(from, at - from);
            size_t slash = corner.find('/');
            face.point[corners] = resolved(corner.substr(0, slash), points, "point");
            face.texture[corners] = 0;
            if (slash != std::string_view::npos) {
                std::string_view after = corner.substr(slash + 1);
                std::string_view texture = after.substr(0, after.find('/'));
                if (!texture.empty())
                    face.texture[corners] = resolved(texture, texture_points, "texture point");
            }
            ++corners;
        }
        face.line = lines.number;
        return corners == 3;
    }

    bool next(triangle& face) {
        for (std::string_view line; lines.next(line);) {
            size_t at = 0;
            while (at < line.size() && is_blank(line[at])) ++at;
            std::string_view rest = line.substr(at);
            auto keyed = [&rest](std::string_view key) {
                return rest.size() > key.size() && rest.substr(0, key.size()) == key &&
                       is_blank(rest[key.size()]);
            };
            if (keyed("v"))
                ++points;
            else if (keyed("vt"))
                ++texture_points;
            else if (keyed("f") && read_face(rest.substr(1), face))
                return true;
        }
        return false;
    }
};

// ---- the scene's index lists, one face per line

// The whole numbers of an index line, separated by blanks and commas; false when a
// field is not one.
bool index_fields(std::string_view line, std::vector<int64_t>& fields) {
    fields.clear();
    for (size_t at = 0; at < line.size();) {
        while (at < line.size() && (is_blank(line[at]) || line[at] == ',')) ++at;
        size_t from = at;
        while (at < line.size() && !is_blank(line[at]) && line[at] != ',') ++at;
        if (at == from) break;
        int64_t value = 0;
        if (!whole_number(line.substr(from, at - from), value)) return false;
        fields.push_back(value);
    }
    return true;
}

// Moves `scene` past the line that opens the list `name` ("coordIndex ["); false when
// the scene has no such list.
bool find_list(line_reader& scene, std::string_view name) {
    for (std::string_view line; scene.next(line);) {
        std::string_view text = trimmed(line);
        if (text.substr(0, name.size()) != name) continue;
        std::string_view rest = trimmed(text.substr(name.size()));
        if (text.size() > name.size() && !is_blank(text[name.size()]) && text[name.size()] != '[')
            continue; // a longer word
        if (rest == "[") return true;
        if (!rest.empty() && rest.front() == '[')
            cannot_check(scene.path + ":" + std::to_string(scene.number) + ": " +
                         std::string(name) +
                         " has values on its opening line; the check "
                         "reads lists of one face per line");
    }
    return false;
}

struct list_result {
    int64_t faces = 0, wrong = 0, first_line = 0, last_line = 0;
};

std::string numbers_text(const int64_t* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? " " : "") + std::to_string(values[i]);
    return text;
}

// Checks the lines of the list `name` against the model's triangles, one by one.
list_result check_list(line_reader& scene, const std::string& model, std::string_view name,
                       bool textures) {
    list_result result;
    if (!find_list(scene, name)) {
        std::printf("  %s: no %s list\n", scene.path.c_str(), std::string(name).c_str());
        result.wrong = 1;
        return result;
    }
    result.first_line = scene.number + 1;
    model_faces faces(model);
    triangle face{};
    std::vector<int64_t> fields;
    auto report = [&](const std::string& what) {
        if (++result.wrong <= 5)
            std::printf("  %s line %lld (%s): %s\n", scene.path.c_str(),
                        static_cast<long long>(scene.number), std::string(name).c_str(),
                        what.c_str());
    };
    std::string_view line;
    bool ended = false;
    while (faces.next(face)) {
        ++result.faces;
        const int64_t* expected = textures ? face.texture : face.point;
        if (!scene.next(line) || trimmed(line).substr(0, 1) == "]") {
            ended = true;
            report("the list ends, where the model's face at line " + std::to_string(face.line) +
                   " gives " + numbers_text(expected, 3));
            while (faces.next(face)) ++result.faces;
            break;
        }
        bool right = index_fields(line, fields) && fields.size() == 4 && fields[3] == -1 &&
                     std::equal(expected, expected + 3, fields.begin());
        if (!right)
            report("'" + std::string(trimmed(line)) + "' where the model's face at line " +
                   std::to_string(face.line) + " gives " + numbers_text(expected, 3) + " -1");
    }
    if (!ended) {
        int64_t extra = 0;
        while (scene.next(line) && trimmed(line).substr(0, 1) != "]") {
            if (extra++ == 0)
                report("'" + std::string(trimmed(line)) + "' after the model's last face");
        }
        if (extra > 1) result.wrong += extra - 1;
    }
    result.last_line = scene.number - 1; // the line before the list's "]"
    return result;
}

int check_indices(const std::string& model, const std::string& scene_path) {
    line_reader scene(scene_path);
    list_result points = check_list(scene, model, "coordIndex", false);
    list_result textures = check_list(scene, model, "texCoordIndex", true);
    bool more = find_list(scene, "coordIndex");
    if (more)
        std::printf("  %s: a second coordIndex list (more than one Shape)\n", scene_path.c_str());
    int64_t wrong = points.wrong + textures.wrong + (more ? 1 : 0);
    if (wrong > 0) {
        std::printf("indices: %lld wrong line(s) against the %lld triangles of %s\n",
                    static_cast<long long>(wrong), static_cast<long long>(points.faces),
                    model.c_str());
        return 1;
    }
    std::printf("indices: %lld triangles, every coordIndex line (scene lines %lld to %lld) and "
                "texCoordIndex line (%lld to %lld) as the model gives it\n",
                static_cast<long long>(points.faces), static_cast<long long>(points.first_line),
                static_cast<long long>(points.last_line),
                static_cast<long long>(textures.first_line),
                static_cast<long long>(textures.last_line));
    return 0;
}

// ---- two scenes side by side

struct scene_lists {
    std::string path;
    std::vector<double> points, texture_points; // x y z ..., u v ...
    std::vector<int64_t> point_indices, texture_indices;
    int shapes = 0;
    int64_t bytes = 0;
    bool cr_lf = false;
};

std::string whole_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) cannot_check(path + ": " + std::strerror(errno));
    std::string text;
    char block[1 << 16];
    for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
    std::fclose(file);
    return text;
}

// A small reader of the VRML that both programs write: words, brackets, braces;
// comments, strings and commas passed over; the lists of points and indices kept.
scene_lists read_scene(const std::string& path) {
    scene_lists scene;
    scene.path = path;
    std::string text = whole_file(path);
    scene.bytes = static_cast<int64_t>(text.size());
    scene.cr_lf = text.find("\r\n") != std::string::npos;
    std::string_view node, field;
    auto separator = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
    };
    for (size_t at = 0; at < text.size();) {
        char c = text[at];
        if (separator(c)) {
            ++at;
        } else if (c == '#') {
            at = text.find('\n', at);
        } else if (c == '"') {
            at = text.find('"', at + 1);
            if (at != std::string::npos) ++at;
        } else if (c == '[') {
            ++at;
            bool decimals = field == "point";
            std::vector<double>* values = nullptr;
            std::vector<int64_t>* indices = nullptr;
            if (decimals)
                values = node == "TextureCoordinate" ? &scene.texture_points : &scene.points;
            else if (field == "coordIndex")
                indices = &scene.point_indices;
            else if (field == "texCoordIndex")
                indices = &scene.texture_indices;
            field = {};
            if (!values && !indices) continue; // a list of nodes, such as children
            while (at < text.size() && text[at] != ']') {
                if (separator(text[at])) {
                    ++at;
                    continue;
                }
                size_t from = at;
                while (at < text.size() && !separator(text[at]) && text[at] != ']') ++at;
                std::string_view word(text.data() + from, at - from);
                if (values) {
                    double value = 0;
                    auto [end, error] =
                        std::from_chars(word.data(), word.data() + word.size(), value);
                    if (error != std::errc() || end != word.data() + word.size())
                        cannot_check(path + ": '" + std::string(word) + "' in a point list");
                    values->push_back(value);
                } else if (indices) {
                    int64_t value = 0;
                    if (!whole_number(word, value))
                        cannot_check(path + ": '" + std::string(word) + "' in an index list");
                    indices->push_back(value);
                }
            }
            ++at;
        } else if (c == '{' || c == '}' || c == ']') {
            ++at;
        } else {
            size_t from = at;
            while (at < text.size() && !separator(text[at]) &&
                   std::strchr("[]{}#\"", text[at]) == nullptr)
                ++at;
            std::string_view word(text.data() + from, at - from);
            if (word == "Shape") ++scene.shapes;
            if (word == "Coordinate" || word == "TextureCoordinate") node = word;
            field = word;
        }
        if (at == std::string::npos) break;
    }
    if (scene.shapes != 1)
        cannot_check(path + ": " + std::to_string(scene.shapes) +
                     " Shapes; the comparison takes scenes of one Shape");
    return scene;
}

bool near(double a, double b, double tolerance) {
    return std::fabs(a - b) <= tolerance;
}

// The points beyond the shorter list, described: "one more point (0 0 0) in A".
std::string extra_points(const scene_lists& a, const scene_lists& b, size_t a_count, size_t b_count,
                         int width, const std::vector<double> scene_lists::*list) {
    if (a_count == b_count) return "";
    const scene_lists& longer = a_count > b_count ? a : b;
    size_t from = std::min(a_count, b_count), to = std::max(a_count, b_count);
    bool zeros = true;
    for (size_t i = from * width; i < to * width; ++i) zeros = zeros && (longer.*list)[i] == 0;
    return ", " + std::to_string(to - from) + " more in " + longer.path +
           (zeros ? " (all 0, after the model's)" : "");
}

// Points: the same values within the rounding of six significant digits.
int compare_points(const scene_lists& a, const scene_lists& b) {
    size_t na = a.points.size() / 3, nb = b.points.size() / 3, common = std::min(na, nb);
    size_t differ = 0;
    for (size_t i = 0; i < common * 3; ++i)
        if (!near(a.points[i], b.points[i], 1e-5 * std::max(1.0, std::fabs(b.points[i])))) ++differ;
    std::string extra = extra_points(a, b, na, nb, 3, &scene_lists::points);
    std::printf("  points: %zu and %zu, %s%s\n", na, nb,
                differ ? (std::to_string(differ) + " values differ").c_str() : "the same values",
                extra.c_str());
    bool extra_zeros = extra.empty() || extra.find("all 0") != std::string::npos;
    return differ == 0 && extra_zeros && std::max(na, nb) - common <= 1 ? 0 : 1;
}

// Texture points: u the same, v the same or 1 - v, within the rounding of 4 decimals.
int compare_texture_points(const scene_lists& a, const scene_lists& b) {
    size_t na = a.texture_points.size() / 2, nb = b.texture_points.size() / 2;
    size_t common = std::min(na, nb), u_differ = 0, same_v = 0, flipped_v = 0;
    const double tolerance = 1.01e-4;
    for (size_t i = 0; i < common; ++i) {
        double ua = a.texture_points[2 * i], ub = b.texture_points[2 * i];
        double va = a.texture_points[2 * i + 1], vb = b.texture_points[2 * i + 1];
        if (!near(ua, ub, tolerance)) ++u_differ;
        if (near(va, vb, tolerance)) ++same_v;
        if (near(va, 1 - vb, tolerance)) ++flipped_v;
    }
    std::string v_form =
        same_v == common ? "v the same"
        : flipped_v == common
            ? "v of one as 1 - v of the other"
            : std::to_string(common - std::max(same_v, flipped_v)) + " v values differ";
    std::string extra = extra_points(a, b, na, nb, 2, &scene_lists::texture_points);
    std::printf("  texture points: %zu and %zu, %s, %s%s\n", na, nb,
                u_differ ? (std::to_string(u_differ) + " u values differ").c_str() : "u the same",
                v_form.c_str(), extra.c_str());
    bool v_right = same_v == common || flipped_v == common;
    return u_differ == 0 && v_right && std::max(na, nb) - common <= 1 ? 0 : 1;
}

std::vector<std::vector<int64_t>> faces_of(const std::vector<int64_t>& indices) {
    std::vector<std::vector<int64_t>> faces(1);
    for (int64_t index : indices) {
        if (index == -1)
            faces.emplace_back();
        else
            faces.back().push_back(index);
    }
    if (faces.back().empty()) faces.pop_back(); // after the last -1
    return faces;
}

struct vector3 {
    double x, y, z;
};

vector3 point_at(const std::vector<double>& points, int64_t index) {
    size_t at = static_cast<size_t>(index) * 3;
    if (index < 0 || at + 2 >= points.size()) return {0, 0, 0};
    return {points[at], points[at + 1], points[at + 2]};
}

double length(vector3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The area of a plane polygon: half the length of its Newell normal.
double polygon_area(const std::vector<double>& points, const std::vector<int64_t>& corners) {
    vector3 normal{0, 0, 0};
    for (size_t i = 0; i < corners.size(); ++i) {
        vector3 p = point_at(points, corners[i]);
        vector3 q = point_at(points, corners[(i + 1) % corners.size()]);
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
    }
    return length(normal) / 2;
}

// One index list against the other: the same, or `cut`'s triangles covering `whole`'s
// polygons in order, n - 2 triangles of each polygon's own corners. With `points`,
// the triangles' areas must also add up to their polygon's, which a fan across a
// concave corner does not (its triangles overlap, or reach outside the polygon).
int compare_faces(const scene_lists& a, const scene_lists& b, const char* what,
                  const std::vector<int64_t> scene_lists::*list,
                  const std::vector<double>* points = nullptr) {
    auto fa = faces_of(a.*list), fb = faces_of(b.*list);
    if (fa == fb) {
        std::printf("  %s: the same (%zu faces)\n", what, fa.size());
        return 0;
    }
    bool a_cuts = fa.size() > fb.size();
    const auto& cut = a_cuts ? fa : fb;
    const auto& whole = a_cuts ? fb : fa;
    size_t next = 0, wrong = 0, polygons = 0;
    for (const auto& polygon : whole) {
        size_t triangles = polygon.size() >= 3 ? polygon.size() - 2 : 0;
        if (polygon.size() > 3) ++polygons;
        double covered = 0;
        for (size_t t = 0; t < triangles; ++t, ++next) {
            bool inside = next < cut.size() && cut[next].size() == 3;
            for (size_t k = 0; inside && k < 3; ++k)
                inside = std::find(polygon.begin(), polygon.end(), cut[next][k]) != polygon.end();
            if (!inside) ++wrong;
            if (inside && points) covered += polygon_area(*points, cut[next]);
        }
        if (points && polygon.size() > 3) {
            double area = polygon_area(*points, polygon);
            if (!near(covered, area, 1e-6 * std::max(area, 1e-12))) ++wrong;
        }
    }
    if (next != cut.size()) wrong += next > cut.size() ? next - cut.size() : cut.size() - next;
    std::printf("  %s: %zu faces in %s, %zu in %s: %s\n", what, fa.size(), a.path.c_str(),
                fb.size(), b.path.c_str(),
                wrong
                    ? (std::to_string(wrong) + " triangles or polygons not covered exactly").c_str()
                    : (std::to_string(polygons) + " polygons written whole in " +
                       (a_cuts ? b.path : a.path) + ", cut in " + (a_cuts ? a.path : b.path) +
                       " into triangles of their own corners" +
                       (points ? " that cover each exactly" : ""))
                          .c_str());
    return wrong == 0 ? 0 : 1;
}

int compare_scenes(const std::string& first, const std::string& second) {
    scene_lists a = read_scene(first), b = read_scene(second);
    std::printf("  sizes: %lld and %lld bytes, line ends %s and %s\n",
                static_cast<long long>(a.bytes), static_cast<long long>(b.bytes),
                a.cr_lf ? "CR LF" : "LF", b.cr_lf ? "CR LF" : "LF");
    int differ = compare_points(a, b) + compare_texture_points(a, b);
    differ += compare_faces(a, b, "coordIndex", &scene_lists::point_indices, &b.points);
    differ += compare_faces(a, b, "texCoordIndex", &scene_lists::texture_indices);
    std::printf("compare: %s\n", differ ? "the scenes DIFFER beyond the forms above"
                                        : "the same model, in the forms above");
    return differ ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "indices") == 0) return check_indices(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "compare") == 0) return compare_scenes(argv[2], argv[3]);
    std::fprintf(stderr, "usage: scene_check indices MODEL.obj SCENE.wrl\n"
                         "       scene_check compare SCENE.wrl OTHER.wrl\n");
    return 2;
}
