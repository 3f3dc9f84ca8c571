// Texture point lines: the direct branch against the picture branch over tables and
// random pairs, the "%" removal, and the text after an error.
#include "converter/texture_point_text.h"
#include "runtime/core/rt_error.h"
#include "runtime/strings/picture_field.h"
#include "runtime/strings/rt_string.h"
#include "tests/strings/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {
class texture_point_text_test : public runtime_test {
  protected:
    void TearDown() override {
        texture_point_shortcut_on = digit_point_shortcut_on = true;
        runtime_test::TearDown();
    }
    // With `shortcuts` off, the line takes formatted output's general road all the way.
    static std::string line_of(float u, float v, bool shortcuts) {
        texture_point_shortcut_on = digit_point_shortcut_on = shortcuts;
        std::string line = "left from before";
        texture_point_line(u, v, line);
        texture_point_shortcut_on = digit_point_shortcut_on = true;
        return line;
    }
    static std::string through_picture(float u, float v) { return line_of(u, v, false); }
    // The short branches give every pair of finite values the general road's line.
    static void compare(float u, float v) {
        std::string general = through_picture(u, v);
        pending_error = 0;
        ASSERT_EQ(line_of(u, v, true), general) << u << ", " << v;
        ASSERT_EQ(pending_error, 0u) << u << ", " << v;
    }
};

TEST_F(texture_point_text_test, lines_of_a_table_of_pairs) {
    struct row {
        float u, v;
        const char* line;
    };
    // The rows hold the edge cases: 9.99996 rounds up into another digit, -0.25 loses the zero
    // that 0.5 keeps, and -0.0 keeps its sign.
    const row rows[] = {
        {0.5f, 0.25f, "0.5000 0.2500,"},        {0.0f, 1.0f, "0.0000 1.0000,"},
        {0.12345f, 0.99996f, "0.1235 1.0000,"}, {9.99996f, 0.5f, "10.0000 0.5000,"},
        {-0.25f, 12.5f, "-.2500 12.5000,"},     {-1.5f, -0.0f, "-1.5000 -.0000,"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(through_picture(r.u, r.v), r.line) << r.u << ", " << r.v;
        compare(r.u, r.v);
    }
}

TEST_F(texture_point_text_test, random_pairs_give_the_picture_line) {
    std::mt19937 random(99);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), wide(-1.5f, 10.5f), huge(-3e9f, 3e9f);
    for (int i = 0; i < 50000; ++i) {
        float u = i % 3 ? unit(random) : wide(random);
        // Multiples of 5 leave the unit range: 15 is odd and draws from wide, 10 is even and draws
        // from huge.
        float v = i % 5 ? unit(random) : i % 2 ? wide(random) : huge(random);
        if (i % 7 == 0) v = static_cast<float>(1 - v); // the flip the writer applies
        compare(u, v);
        temp_cleanup(base, 0);
    }
}

TEST_F(texture_point_text_test, after_an_error_the_text_so_far_stays) {
    std::string line;
    texture_point_line(0.5f, std::nanf(""), line);
    EXPECT_EQ(pending_error, 5u);
    EXPECT_EQ(line, "0.5000 ");
}
} // namespace
