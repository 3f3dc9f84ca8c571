// Texture point lines: the direct route against the picture route over tables and
// random pairs, the picture route's "%" removal, and its text after an error.
#include "converter/texture_point_text.h"
#include "runtime/core/rt_error.h"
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
    static std::string through_picture(float u, float v) {
        rt_string* output = string_new(0, false);
        texture_point_through_picture(u, v, output);
        std::string text(view_of(output));
        string_release(output);
        return text;
    }
    // The direct route answers every pair below 10^9 in magnitude, with the picture
    // route's line.
    static void compare(float u, float v) {
        std::string general = through_picture(u, v);
        pending_error = 0;
        char text[32];
        int32_t length = plain_texture_point(u, v, text);
        bool usual = std::fabs(u) < 1e9f && std::fabs(v) < 1e9f;
        ASSERT_EQ(length > 0, usual) << u << ", " << v << " gives \"" << general << "\"";
        if (length > 0) {
            ASSERT_EQ(std::string(text, size_t(length)), general) << u << ", " << v;
        }
    }
};

TEST_F(texture_point_text_test, lines_of_a_table_of_pairs) {
    struct row {
        float u, v;
        const char* line;
    };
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
        float v = i % 5 ? unit(random) : i % 2 ? wide(random) : huge(random);
        if (i % 7 == 0) v = static_cast<float>(1 - v); // the flip the writer applies
        compare(u, v);
        temp_cleanup(base, 0);
    }
}

TEST_F(texture_point_text_test, after_an_error_the_text_so_far_stays) {
    rt_string* output = string_new(0, false);
    texture_point_through_picture(0.5f, std::nanf(""), output);
    EXPECT_EQ(pending_error, 5u);
    EXPECT_EQ(std::string(view_of(output)), "0.5000 ");
    string_release(output);
}
} // namespace
