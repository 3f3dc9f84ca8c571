// Text from outside the program into code page 437: rows of UTF-8 in, bytes or a
// refusal out, the round trip through utf8_from_cp437, and the text shown with "?"
// for what cannot be converted.
#include "runtime/charset/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct utf8_case {
    const char* label;
    std::string utf8;
    bool valid;
    std::string cp437;
    std::string shown; // cp437_shown_from_utf8
    bool well_formed;  // UTF-8, whether or not the code page has its characters
};

const utf8_case utf8_cases[] = {
    {"ascii_unchanged", "model 1.obj", true, "model 1.obj", "model 1.obj", true},
    {"e_acute_is_130", "\xC3\xA9", true, "\x82", "\x82", true},
    {"three_byte_box_drawing", "\xE2\x94\x80", true, "\xC4", "\xC4", true},
    {"greek_omega", "\xCE\xA9", true, "\xEA", "\xEA", true},
    {"no_break_space_is_255", "\xC2\xA0", true, "\xFF", "\xFF", true},
    {"empty", "", true, "", "", true},
    {"euro_sign_is_missing", "\xE2\x82\xAC", false, "", "?", true},
    {"emoji_is_missing", "\xF0\x9F\x99\x82", false, "", "?", true},
    {"lone_continuation_byte", "a\x80", false, "", "a?", false},
    {"truncated_sequence", "\xC3", false, "", "?", false},
    {"overlong_slash", "\xC0\xAF", false, "", "??", false},
    {"surrogate", "\xED\xA0\x80", false, "", "?", false},
    {"latin1_byte", "caf\xE9", false, "", "caf?", false},
    {"missing_among_others",
     "r\xC3\xA9"
     "f\xE2\x82\xAC"
     "s",
     false, "",
     "r\x82"
     "f?s",
     true},
};

class cp437_from_utf8_test : public testing::TestWithParam<utf8_case> {};

TEST_P(cp437_from_utf8_test, converts_or_refuses) {
    const utf8_case& c = GetParam();
    std::string bytes;
    EXPECT_EQ(cp437_shown_from_utf8(c.utf8), c.shown);
    EXPECT_EQ(is_utf8(c.utf8), c.well_formed);
    ASSERT_EQ(cp437_from_utf8(c.utf8, bytes), c.valid);
    if (!c.valid) return;
    EXPECT_EQ(bytes, c.cp437);
    EXPECT_EQ(utf8_from_cp437(bytes), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(rows, cp437_from_utf8_test, testing::ValuesIn(utf8_cases),
                         [](const auto& row) { return std::string(row.param.label); });

TEST(cp437_from_utf8, every_upper_half_byte_comes_back) {
    for (int byte = 128; byte < 256; ++byte) {
        std::string bytes;
        ASSERT_TRUE(
            cp437_from_utf8(utf8_from_cp437(std::string(1, static_cast<char>(byte))), bytes));
        EXPECT_EQ(bytes, std::string(1, static_cast<char>(byte))) << byte;
    }
}
} // namespace
