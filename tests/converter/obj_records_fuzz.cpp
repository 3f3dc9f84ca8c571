// Fuzzes the scan's record handling: any bytes, taken as the lines of an OBJ file,
// go through the point, texture point and face functions and the polygon cutting.
// Nothing may crash or read outside the input, and every result must keep its
// promise: three plain numbers for a point, two for a texture point, indices inside
// the records read so far, a face line that reads back as its corners, and n - 2
// triangles of distinct corners whose oriented areas add up to the polygon's.
#include "converter/obj_records.h"
#include "converter/polygon_triangles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr size_t most_corners_cut = 64; // the clipping is quadratic or worse per polygon

struct fuzz_state {
    record_counts counts;
    std::vector<double> positions;
    std::vector<face_corner> corners;
    std::vector<double> polygon;
    std::vector<uint32_t> triangles;
    polygon_scratch scratch;
    std::string line;
};

void check(bool promise) {
    if (!promise) std::abort();
}

// Exactly `count` fields, each a plain number.
void check_numbers(std::string_view line, int count) {
    size_t at = 0;
    for (int i = 0; i < count; ++i) check(is_plain_number(next_field(line, at)));
    check(next_field(line, at).empty());
}

void point(fuzz_state& s, std::string_view text) {
    double xyz[3];
    s.line.clear();
    append_point_fields(text, s.line, xyz);
    check_numbers(s.line, 3);
    size_t at = 0;
    for (double value : xyz) {
        double again = plain_number_value(next_field(s.line, at));
        check(value == again || (std::isnan(value) && std::isnan(again)));
    }
    s.positions.insert(s.positions.end(), xyz, xyz + 3);
    ++s.counts.points;
}

void texture_point(fuzz_state& s, std::string_view text) {
    s.line.clear();
    append_texture_pair(text, s.line);
    check_numbers(s.line, 2);
    ++s.counts.texture_points;
}

// The triangles' oriented areas (as vectors) add up to the polygon's Newell vector:
// the fan and every clipped ear take area from the ring without adding any.
void check_cover(const fuzz_state& s, size_t n) {
    check(s.triangles.size() == 3 * (n - 2));
    double newell[3] = {0, 0, 0}, sum[3] = {0, 0, 0}, size = 0;
    bool finite = true;
    for (size_t i = 0; i < n; ++i) {
        const double* p = &s.polygon[3 * i];
        const double* q = &s.polygon[3 * ((i + 1) % n)];
        for (int a = 0; a < 3; ++a) {
            newell[a] += (p[(a + 1) % 3] - q[(a + 1) % 3]) * (p[(a + 2) % 3] + q[(a + 2) % 3]);
            size = std::fmax(size, std::fabs(p[a]));
            finite = finite && std::isfinite(p[a]);
        }
    }
    for (size_t t = 0; t < s.triangles.size(); t += 3) {
        uint32_t i = s.triangles[t], j = s.triangles[t + 1], k = s.triangles[t + 2];
        check(i < n && j < n && k < n && i != j && j != k && i != k);
        const double *a = &s.polygon[3 * i], *b = &s.polygon[3 * j], *c = &s.polygon[3 * k];
        double u[3], v[3];
        for (int d = 0; d < 3; ++d) u[d] = b[d] - a[d], v[d] = c[d] - a[d];
        for (int d = 0; d < 3; ++d)
            sum[d] += u[(d + 1) % 3] * v[(d + 2) % 3] - u[(d + 2) % 3] * v[(d + 1) % 3];
    }
    if (!finite || size > 1e100) return; // sums of such values mean nothing
    for (int d = 0; d < 3; ++d)
        check(std::fabs(sum[d] - newell[d]) <= 1e-9 * size * size * static_cast<double>(n));
}

// The one-pass reading of plain corners reads every face as the general way does.
void check_plain_reading(fuzz_state& s, std::string_view text) {
    plain_corner_reading = false;
    face_reading general = read_face_corners(text, s.counts, s.corners);
    std::vector<face_corner> expected = s.corners;
    plain_corner_reading = true;
    check(read_face_corners(text, s.counts, s.corners) == general);
    check(s.corners.size() == expected.size());
    if (general == face_reading::bad_index) return; // the corners of a dropped face mean nothing
    for (size_t i = 0; i < expected.size(); ++i)
        check(s.corners[i].vertex == expected[i].vertex &&
              s.corners[i].texture == expected[i].texture &&
              s.corners[i].slashes == expected[i].slashes &&
              s.corners[i].normal == expected[i].normal);
}

void face(fuzz_state& s, std::string_view text) {
    check_plain_reading(s, text);
    face_reading reading = read_face_corners(text, s.counts, s.corners);
    check((reading == face_reading::too_few) == (s.corners.size() < 3));
    if (reading != face_reading::polygon) return;
    s.polygon.clear();
    for (const face_corner& c : s.corners) {
        check(c.vertex >= 1 && c.vertex <= s.counts.points);
        check(c.texture >= 1 && c.texture <= std::max<int64_t>(s.counts.texture_points, 1));
        check(c.slashes <= 2);
        const double* p = &s.positions[3 * static_cast<size_t>(c.vertex - 1)];
        s.polygon.insert(s.polygon.end(), p, p + 3);
    }
    s.line.clear();
    append_face_line(s.line, s.corners[0], s.corners[1], s.corners[2]);
    long long read[6];
    check(std::sscanf(s.line.c_str(), "%lld %lld %lld %lld %lld %lld", &read[0], &read[1], &read[2],
                      &read[3], &read[4], &read[5]) == 6);
    for (int i = 0; i < 3; ++i)
        check(read[2 * i] == s.corners[i].vertex && read[2 * i + 1] == s.corners[i].texture);
    if (s.corners.size() > most_corners_cut) return;
    s.triangles.clear();
    polygon_triangles(s.polygon, s.triangles, s.scratch);
    check_cover(s, s.corners.size());
    // The shortcut for polygons convex beyond doubt cuts as the test in the plane does.
    std::vector<uint32_t> shortcut = s.triangles;
    s.triangles.clear();
    convex_shortcut_on = false;
    polygon_triangles(s.polygon, s.triangles, s.scratch);
    convex_shortcut_on = true;
    check(s.triangles == shortcut);
}

void record(fuzz_state& s, std::string_view line) {
    if (line.size() >= 2 && line[0] == 'v' && (line[1] == ' ' || line[1] == '\t'))
        point(s, line.substr(2));
    else if (line.substr(0, 2) == "vt")
        texture_point(s, line.substr(2));
    else if (line.size() >= 2 && line[0] == 'f' && (line[1] == ' ' || line[1] == '\t'))
        face(s, line.substr(2, line.find('#', 2) - 2));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz_state s;
    s.counts = record_counts{};
    s.positions.clear();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        record(s, text.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}
