// Polygon triangulation for the scan. The polygon is laid into its plane (the plane
// of its Newell normal, seen from the side the corners turn anticlockwise), tested
// for convexity, and cut by ear clipping only when it is not convex, so that models
// of convex faces keep exactly the fan they always had.
#include "converter/polygon_triangles.h"

#include <cmath>

namespace {
// Turns whose sine lies within this of zero count as straight: rounding in the
// plane's coordinates must not make a convex polygon look notched.
constexpr double straight_sine = 1e-9;

// The Newell normal of the corners (the sum of their edges' cross products, whose
// direction is the plane that fits the corners best, seen from the side where they
// turn anticlockwise) and their mean.
void newell_normal(std::span<const double> xyz, double normal[3], double mean[3]) {
    size_t n = xyz.size() / 3;
    for (int a = 0; a < 3; ++a) normal[a] = mean[a] = 0;
    for (size_t i = 0; i < n; ++i) {
        const double* p = &xyz[3 * i];
        const double* q = &xyz[3 * ((i + 1) % n)];
        for (int a = 0; a < 3; ++a) {
            int b = (a + 1) % 3, c = (a + 2) % 3;
            normal[a] += (p[b] - q[b]) * (p[c] + q[c]);
            mean[a] += p[a] / static_cast<double>(n);
        }
    }
}

void cross_product(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Plane coordinates of the corners in the polygon's own (Newell) plane, centred on
// their mean, seen from the side where the corners turn anticlockwise; false when the
// polygon spans no plane. Dropping an axis instead would judge a slightly bent polygon
// by its shadow on that axis's plane, where a convex quad can look notched.
bool lay_into_plane(std::span<const double> xyz, polygon_scratch& s) {
    size_t n = xyz.size() / 3;
    double normal[3], mean[3];
    newell_normal(xyz, normal, mean);
    double length = std::hypot(normal[0], normal[1], normal[2]);
    if (!std::isfinite(length) || length == 0) return false;
    for (double& a : normal) a /= length;
    // The first axis of the plane is square to the normal and to the coordinate axis
    // the normal leans on least; the second completes a right-handed frame, so that
    // the corners turn anticlockwise in the plane's coordinates.
    int least = 0;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(normal[a]) < std::fabs(normal[least])) least = a;
    double axis[3] = {0, 0, 0}, u[3], v[3];
    axis[least] = 1;
    cross_product(axis, normal, u);
    double u_length = std::hypot(u[0], u[1], u[2]);
    for (double& a : u) a /= u_length;
    cross_product(normal, u, v);
    s.x.resize(n);
    s.y.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double* p = &xyz[3 * i];
        double d[3] = {p[0] - mean[0], p[1] - mean[1], p[2] - mean[2]};
        s.x[i] = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
        s.y[i] = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
    }
    return true;
}

double cross(const polygon_scratch& s, uint32_t a, uint32_t b, uint32_t c) {
    return (s.x[b] - s.x[a]) * (s.y[c] - s.y[b]) - (s.y[b] - s.y[a]) * (s.x[c] - s.x[b]);
}

// The sine of the turn at b, between the edges a-b and b-c (0 for an empty edge).
double turn_sine(const polygon_scratch& s, uint32_t a, uint32_t b, uint32_t c) {
    double lengths =
        std::hypot(s.x[b] - s.x[a], s.y[b] - s.y[a]) * std::hypot(s.x[c] - s.x[b], s.y[c] - s.y[b]);
    return lengths > 0 ? cross(s, a, b, c) / lengths : 0;
}

bool same_place(const polygon_scratch& s, uint32_t a, uint32_t b) {
    return s.x[a] == s.x[b] && s.y[a] == s.y[b];
}

// Whether every turn goes the polygon's way. A corner repeated in place is looked
// past, so that it cannot hide the notch it stands in.
bool is_convex(polygon_scratch& s) {
    uint32_t n = static_cast<uint32_t>(s.x.size());
    std::vector<uint32_t>& kept = s.next; // distinct corners in ring order
    kept.clear();
    for (uint32_t i = 0; i < n; ++i)
        if (kept.empty() || !same_place(s, kept.back(), i)) kept.push_back(i);
    while (kept.size() > 1 && same_place(s, kept.back(), kept.front())) kept.pop_back();
    size_t m = kept.size();
    for (size_t i = 0; i < m; ++i)
        if (turn_sine(s, kept[(i + m - 1) % m], kept[i], kept[(i + 1) % m]) < -straight_sine)
            return false;
    return true;
}

// Whether no other corner left in the ring lies inside or on the triangle a, b, c
// (corners at the very place of one of its own do not count).
bool triangle_is_empty(const polygon_scratch& s, uint32_t a, uint32_t b, uint32_t c,
                       double tolerance) {
    for (uint32_t r = s.next[c]; r != a; r = s.next[r]) {
        if (same_place(s, r, a) || same_place(s, r, b) || same_place(s, r, c)) continue;
        if (cross(s, a, b, r) >= -tolerance && cross(s, b, c, r) >= -tolerance &&
            cross(s, c, a, r) >= -tolerance)
            return false;
    }
    return true;
}

bool is_ear(const polygon_scratch& s, uint32_t b, bool flat_allowed, double tolerance) {
    uint32_t a = s.previous[b], c = s.next[b];
    double sine = turn_sine(s, a, b, c);
    if (flat_allowed ? sine < -straight_sine : sine <= straight_sine) return false;
    return triangle_is_empty(s, a, b, c, tolerance);
}

// Ear clipping over the ring of corners. Flat ears (straight or doubled-back corners,
// no area) are taken only when no proper ear is left. False when no ear is found.
bool clip_ears(polygon_scratch& s, std::vector<uint32_t>& triangles, double tolerance) {
    uint32_t n = static_cast<uint32_t>(s.x.size());
    s.previous.resize(n);
    s.next.resize(n);
    for (uint32_t i = 0; i < n; ++i) s.previous[i] = (i + n - 1) % n, s.next[i] = (i + 1) % n;
    uint32_t left = n, at = 0, misses = 0;
    bool flat_allowed = false;
    while (left > 3) {
        if (is_ear(s, at, flat_allowed, tolerance)) {
            uint32_t a = s.previous[at], c = s.next[at];
            triangles.insert(triangles.end(), {a, at, c});
            s.next[a] = c, s.previous[c] = a;
            at = a, --left, misses = 0, flat_allowed = false;
        } else if (++misses < left) {
            at = s.next[at];
        } else if (!flat_allowed) {
            flat_allowed = true, misses = 0;
        } else {
            return false;
        }
    }
    triangles.insert(triangles.end(), {s.previous[at], at, s.next[at]});
    return true;
}

double extent(const polygon_scratch& s) {
    double largest = 0;
    for (size_t i = 0; i < s.x.size(); ++i)
        largest = std::fmax(largest, std::fmax(std::fabs(s.x[i]), std::fabs(s.y[i])));
    return largest;
}
} // namespace

void append_fan(size_t n, std::vector<uint32_t>& triangles) {
    for (uint32_t k = 1; k + 1 < n; ++k) triangles.insert(triangles.end(), {0, k, k + 1});
}

bool convex_shortcut_on = true;

namespace {
// Whether every corner of the polygon turns clearly the same way around its Newell
// normal, judged in space, so that the polygon is convex in its own plane and the
// fan is what the plane's test would give. In space, a turn's cross product along
// the normal is the cross product of the edges' shadows on the plane, and a shadow
// is no longer than its edge: a sine of at least `clear_sine` here is one of at least
// that in the plane. The margins leave the plane's rounding far behind: the normal's
// rounding (bounded from its terms) must tilt it by under a millionth, every edge
// must be at least a millionth of the largest coordinate (the plane's coordinates
// are off by a few 1e-16 of that), and the coordinates lie where the products below
// neither overflow nor fade. Anything else, a not-a-number included, is left to the
// plane's test.
bool clearly_convex(std::span<const double> xyz) {
    constexpr double clear_sine = 1e-3, shortest_edge = 1e-6, tilt = 1e-6;
    constexpr double rounding = 0x1p-52;
    size_t n = xyz.size() / 3;
    double normal[3] = {0, 0, 0}, terms[3] = {0, 0, 0}, largest = 0;
    // The terms of newell_normal, written out. A not-a-number is passed over by the
    // largest coordinate but spoils the normal, and so fails the tests after it.
    for (size_t i = 0; i < n; ++i) {
        const double* p = &xyz[3 * i];
        const double* q = &xyz[i + 1 == n ? 0 : 3 * (i + 1)];
        double term[3] = {(p[1] - q[1]) * (p[2] + q[2]), (p[2] - q[2]) * (p[0] + q[0]),
                          (p[0] - q[0]) * (p[1] + q[1])};
        for (int a = 0; a < 3; ++a) {
            normal[a] += term[a];
            terms[a] += std::fabs(term[a]);
            double size = std::fabs(p[a]);
            largest = size > largest ? size : largest;
        }
    }
    if (!(largest >= 1e-20 && largest <= 1e20)) return false;
    double normal_squared = normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2];
    double error = 4 * static_cast<double>(n + 4) * rounding * (terms[0] + terms[1] + terms[2]);
    if (!(normal_squared >= (error / tilt) * (error / tilt))) return false;
    double edge_floor = shortest_edge * largest;
    double before[3];
    const double* last = &xyz[3 * (n - 1)];
    for (int a = 0; a < 3; ++a) before[a] = xyz[a] - last[a];
    double before_squared = before[0] * before[0] + before[1] * before[1] + before[2] * before[2];
    for (size_t i = 0; i < n; ++i) {
        const double* p = &xyz[3 * i];
        const double* q = &xyz[i + 1 == n ? 0 : 3 * (i + 1)];
        double after[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        double after_squared = after[0] * after[0] + after[1] * after[1] + after[2] * after[2];
        if (!(after_squared >= edge_floor * edge_floor)) return false;
        double turn[3];
        cross_product(before, after, turn);
        double along = turn[0] * normal[0] + turn[1] * normal[1] + turn[2] * normal[2];
        if (!(along > 0 && along * along >= clear_sine * clear_sine * before_squared *
                                                after_squared * normal_squared))
            return false;
        for (int a = 0; a < 3; ++a) before[a] = after[a];
        before_squared = after_squared;
    }
    return true;
}
} // namespace

void polygon_triangles(std::span<const double> xyz, std::vector<uint32_t>& triangles,
                       polygon_scratch& scratch) {
    size_t n = xyz.size() / 3;
    // Most polygons of most models are convex beyond doubt, which a look at their
    // corners in space tells without laying them into their plane: the 1M quads of
    // tests/bench/floor_bench.sh convert in 0.90 s instead of 0.96 (medians of 5 runs
    // taking turns, pinned); its 250k octagons, half of them notched, in 1.07 s as before.
    if (convex_shortcut_on && n > 3 && clearly_convex(xyz)) return append_fan(n, triangles);
    if (n > 3 && lay_into_plane(xyz, scratch) && !is_convex(scratch)) {
        size_t before = triangles.size();
        double size = extent(scratch);
        if (clip_ears(scratch, triangles, 1e-12 * size * size)) return;
        triangles.resize(before); // too twisted: the fan after all
    }
    append_fan(n, triangles);
}
