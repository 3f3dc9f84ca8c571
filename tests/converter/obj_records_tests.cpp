// How the scan rewrites point, texture point and face records.
#include "converter/obj_records.h"
#include "converter/vrml_text.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

namespace {
TEST(obj_records, plain_numbers) {
    for (const char* yes : {"0", "-1", "+2.5", "1.", ".5", "1.5e+02", "-3E-7", "007"})
        EXPECT_TRUE(is_plain_number(yes)) << yes;
    for (const char* no : {"", "-", ".", "1e", "1e+", "1]}", "nan", "inf", "0x1F", "1,5", "1.2.3"})
        EXPECT_FALSE(is_plain_number(no)) << no;
}

TEST(obj_records, point_keeps_three_plain_numbers) {
    struct row {
        const char* label;
        const char* text;
        const char* line;
    } rows[] = {
        {"plain", "0 1.5 -2", "0 1.5 -2"},
        {"text as written", "1.50e+02  -0.000 +3", "1.50e+02 -0.000 +3"},
        {"weight dropped", "1 2 3 0.5", "1 2 3"},
        {"colour dropped", "1 2 3 0.2 0.4 0.6", "1 2 3"},
        {"tab separated", "1\t2\t3", "1 2 3"},
        {"not a number", "1]} 2 3", "0 2 3"},
        {"missing fields", "7", "7 0 0"},
    };
    for (const row& r : rows) EXPECT_EQ(point_fields(r.text), r.line) << r.label;
}

TEST(obj_records, texture_point_keeps_two_fields) {
    EXPECT_EQ(texture_pair_fields("0.25 0.75 0"), "0.25 0.75");
    EXPECT_EQ(texture_pair_fields("\t0.5\t1"), "0.5 1");
    EXPECT_EQ(texture_pair_fields("0.5"), "0.5 0");
}

TEST(obj_records, faces) {
    record_counts counts{10, 8, 4};
    using lines = std::vector<std::string>;
    struct row {
        const char* label;
        const char* text;
        lines triangles;
    } rows[] = {
        {"triangle as written", "1//1  2//2 3//3", {"1//1  2//2 3//3"}},
        {"quad", "1/1 2/2 3/3 4/4", {"1/1 2/2 3/3", "1/1 3/3 4/4"}},
        {"pentagon", "1 2 3 4 5", {"1 2 3", "1 3 4", "1 4 5"}},
        {"relative", "-1/-1/-1 -2/-8/-4 -10/-2/-3", {"10/8/4 9/1/1 1/7/2"}},
        {"relative quad", "-4 -3 -2 -1", {"7 8 9", "7 9 10"}},
        {"empty component kept", "-1//-1 1//1 2//2", {"10//4 1//1 2//2"}},
        {"two corners as written", "1 2", {"1 2"}},
    };
    for (const row& r : rows) EXPECT_EQ(face_triangles(r.text, counts), r.triangles) << r.label;
}

TEST(vrml_text, texture_names_become_vrml_string_content) {
    int32_t base = temp_mark();
    struct row {
        const char* label;
        std::string name;
        std::string content;
    } rows[] = {
        {"ascii", "tex.jpg", "tex.jpg"},
        {"quote and backslash", "a\"b\\c.jpg", "a\\\"b\\\\c.jpg"},
        {"code page 437 e acute", "caf\x82.jpg", "caf\xc3\xa9.jpg"},
    };
    for (const row& r : rows) {
        rt_string* content = vrml_string_content(literal(r.name));
        EXPECT_EQ(view_of(content), r.content) << r.label;
        EXPECT_TRUE(content->temporary);
    }
    temp_cleanup(base, 0);
}
} // namespace
