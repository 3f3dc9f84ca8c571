// Triangles that cover a polygon of a face record exactly: the fan from the first
// corner for a convex polygon, ear clipping in the polygon's own plane for one that
// is not.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Working storage, kept between polygons so that cutting one allocates nothing
// once it has grown.
struct polygon_scratch {
    std::vector<double> x, y;
    std::vector<uint32_t> previous, next;
};

// Appends the fan from the first corner of a polygon of n corners, (0, k, k + 1):
// n - 2 triangles, none for fewer than three corners.
void append_fan(size_t n, std::vector<uint32_t>& triangles);

// Appends the triangles of the polygon whose corner i lies at xyz[3i .. 3i+2], as
// triples of corner numbers (0-based) in the polygon's own turning order; always
// n - 2 of them for n >= 3 corners. A convex polygon gives the fan (0, k, k + 1);
// so does one that is degenerate (no plane) or too twisted to clip.
void polygon_triangles(std::span<const double> xyz, std::vector<uint32_t>& triangles,
                       polygon_scratch& scratch);

// Seam for tests: false sends every polygon through the test in its plane, which the
// tests hold the shortcut for polygons convex beyond doubt against.
extern bool convex_shortcut_on;
