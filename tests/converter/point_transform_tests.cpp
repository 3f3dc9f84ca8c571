// The points and normals of --scale and --z-up as rows: a point in, its text out (or
// refused); normals turned but never scaled. Then random triangles: the turned points
// wind as before around the turned normal, so the turn is no mirror, and every
// normal keeps its length.
#include "converter/point_transform.h"

#include "tests/screen/screen_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {
// Two tables of rows and two free tests exercise the transforms through options_of. In a row test
// the transform writes three floats, and point_string turns them into the text to compare, so
// rounding to single precision shows in the digits. A row with a null text expects the transform
// to return false. The random test has no table of answers: it takes a normal from the
// untransformed corners, transforms corners and normal separately, and compares the two
// directions.
conversion_options options_of(double scale, bool z_up) {
    conversion_options options;
    options.scale = scale;
    options.z_up = z_up;
    return options;
}

struct point_case {
    const char* label;
    double scale;
    bool z_up;
    std::array<double, 3> in;
    const char* text; // null: refused
};

// Infinity is not a finite number, so at scale 1 the refusal comes from the coordinate itself and
// not from a multiplication that overflows.
const double huge = std::numeric_limits<double>::infinity();

// The turn takes (x, y, z) to (x, z, -y): with scale 10, (1, 2, 3) gives (10, 30, -20). Negating a
// zero y would print as -0, hence the rows about signs. 1e-40 times 1e-10 lies below the smallest
// single and becomes 0, while 1e38 times 10 exceeds the largest and is refused.
const point_case point_cases[] = {
    {"as_it_is_rounded_to_single", 1, false, {0.1, -2.5, 1e-3}, "0.1 -2.5 1e-3"},
    {"millimetres_to_kicads_unit", 0.393700787, false, {25.4, 2.54, 0}, "10 1 0"},
    {"a_rounded_factor_shows_its_rounding", 0.3937, false, {25.4, 2.54, 0}, "9.99998 0.999998 0"},
    {"a_scale_of_the_whole_point", 2.54, false, {1, 2, 3}, "2.54 5.08 7.62"},
    {"z_up_turns_up_to_y", 1, true, {0, 0, 1}, "0 1 0"},
    {"z_up_turns_the_front_to_the_viewer", 1, true, {0, -1, 0}, "0 0 1"},
    {"z_up_keeps_x", 1, true, {1, 2, 3}, "1 3 -2"},
    {"scaled_then_turned", 10, true, {1, 2, 3}, "10 30 -20"},
    {"a_turned_zero_has_no_sign", 1, true, {1, 0, 5}, "1 5 0"},
    {"a_scaled_negative_zero_has_none", 2, false, {-0.0, 1, 1}, "0 2 2"},
    {"a_point_too_small_for_single_is_zero", 1e-10, false, {1e-40, 1, 1}, "0 1e-10 1e-10"},
    {"the_largest_single_fits", 1, true, {3.4028234663852886e38, 0, 0}, "3.4028235e38 0 0"},
    {"a_point_scaled_beyond_single_is_refused", 10, false, {1e38, 0, 0}, nullptr},
    {"a_coordinate_beyond_double_is_refused", 1, false, {0, huge, 0}, nullptr},
    {"a_coordinate_that_is_no_number_is_refused",
     1,
     true,
     {0, 0, std::numeric_limits<double>::quiet_NaN()},
     nullptr},
};

class point_transform_test : public testing::TestWithParam<point_case> {};

TEST_P(point_transform_test, writes_the_point) {
    const point_case& c = GetParam();
    float out[3];
    bool fits = transform_point(options_of(c.scale, c.z_up), c.in.data(), out);
    // A mismatch ends the test here, so the text compared below is not null.
    ASSERT_EQ(fits, c.text != nullptr);
    if (fits) {
        EXPECT_EQ(point_string(out), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(rows, point_transform_test, testing::ValuesIn(point_cases), case_label());

// Rows with a scale tell this transform from the one for points: (0.6, 0, 0.8) at 0.3937 must give
// 0.6 0.8 0, where a point would give 0.23622 0.31496 0.
const point_case normal_cases[] = {
    {"up_becomes_y", 1, true, {0, 0, 1}, "0 1 0"},
    {"the_front_faces_the_viewer", 1, true, {0, -1, 0}, "0 0 1"},
    {"a_scale_leaves_a_normal", 25.4, false, {0.6, 0.8, 0}, "0.6 0.8 0"},
    {"scaled_and_turned_it_is_only_turned", 0.3937, true, {0.6, 0, 0.8}, "0.6 0.8 0"},
    {"without_options_as_it_is", 1, false, {0, 0, -1}, "0 0 -1"},
    {"no_number_is_refused", 1, false, {std::numeric_limits<double>::quiet_NaN(), 0, 0}, nullptr},
};

class normal_transform_test : public testing::TestWithParam<point_case> {};

TEST_P(normal_transform_test, turns_the_normal) {
    const point_case& c = GetParam();
    float out[3];
    bool fits = transform_normal(options_of(c.scale, c.z_up), c.in.data(), out);
    ASSERT_EQ(fits, c.text != nullptr);
    if (fits) {
        EXPECT_EQ(point_string(out), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(rows, normal_transform_test, testing::ValuesIn(normal_cases),
                         case_label());

// The order of the arguments sets the sign: x cross y is +z, y cross x is -z.
std::array<double, 3> cross(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Subtracts in double, so that the edges gain no second rounding to single.
std::array<double, 3> minus(const float a[3], const float b[3]) {
    return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
}

double length(const std::array<double, 3>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

TEST(point_transform, turned_triangles_wind_around_their_turned_normals) {
    // The fixed seed makes a failure repeatable, and the generator runs on from one scale to the
    // next.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    for (double scale : {1.0, 0.3937, 25.4}) {
        conversion_options options = options_of(scale, true);
        for (int i = 0; i < 2000; ++i) {
            double corners[3][3];
            for (auto& corner : corners)
                for (double& c : corner) c = coordinate(random);
            float turned[3][3];
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(transform_point(options, corners[k], turned[k]));
            // The face's normal from its corners in the model, of length 1.
            std::array<double, 3> a{corners[1][0] - corners[0][0], corners[1][1] - corners[0][1],
                                    corners[1][2] - corners[0][2]};
            std::array<double, 3> b{corners[2][0] - corners[0][0], corners[2][1] - corners[0][1],
                                    corners[2][2] - corners[0][2]};
            std::array<double, 3> normal = cross(a, b);
            double size = length(normal);
            // The length is twice the triangle's area; a sliver's direction is mostly rounding
            // error, so it is skipped.
            if (size < 1e-3) continue;
            for (double& c : normal) c /= size;
            float turned_normal[3];
            ASSERT_TRUE(transform_normal(options, normal.data(), turned_normal));
            std::array<double, 3> turned_n{turned_normal[0], turned_normal[1], turned_normal[2]};
            // A scale applied to the normal by mistake would show here as a length of 25.4 or
            // 0.3937.
            EXPECT_NEAR(length(turned_n), 1, 1e-6);
            // The normal of the turned corners points the same way: the faces keep
            // their winding and their front.
            std::array<double, 3> from_corners =
                cross(minus(turned[1], turned[0]), minus(turned[2], turned[0]));
            // The cosine of the angle between both normals. The turned normal has length 1
            // already, so one division is enough, and it also cancels the scale. A mirroring turn
            // would give -1.
            double along = (from_corners[0] * turned_n[0] + from_corners[1] * turned_n[1] +
                            from_corners[2] * turned_n[2]) /
                           length(from_corners);
            EXPECT_NEAR(along, 1, 1e-3) << i;
        }
    }
}

// Each option is tried alone, so either one must be enough.
TEST(point_transform, only_a_scale_or_a_turn_changes_the_points) {
    EXPECT_FALSE(points_transformed(options_of(1, false)));
    EXPECT_TRUE(points_transformed(options_of(2, false)));
    EXPECT_TRUE(points_transformed(options_of(1, true)));
}
} // namespace
