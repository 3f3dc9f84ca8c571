// The line editor's field checks as tables: splitting with the quote states, numeric
// fields of every target type (accepted or refused, and the value stored), text
// targets and the reset before typing.
#include "runtime/screen/input_check.h"
#include "runtime/strings/rt_string.h"
#include "tests/screen/screen_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
struct split_case {
    const char* label;
    std::string typed;
    // How many variables the line may fill. A comma that would start a field beyond them makes the
    // whole line refused.
    int32_t targets;
    bool whole_line;
    int32_t index; // -1: refused
    // Compared only when the line is accepted.
    std::string field;
};

// A quote opens a quoted field only as the field's first character; after a blank or inside a word
// it is plain text. Once the quote is closed, only a comma may follow. In "a,\"b,c\"" with two
// targets the first comma ends field 0, the quote then shields the second comma, and the result is
// index 1 with the field b,c.
const split_case split_cases[] = {
    {"plain", "model.obj", 1, false, 0, "model.obj"},
    {"empty", "", 1, false, 0, ""},
    {"comma_beyond_the_targets", "a,b", 1, false, -1, ""},
    {"comma_to_the_second_target", "a,b", 2, false, 1, "b"},
    {"quoted_comma", "\"a,b.obj\"", 1, false, 0, "a,b.obj"},
    {"open_quote", "\"a,b", 1, false, 0, "a,b"},
    {"character_after_closing_quote", "\"a\"x", 1, false, -1, ""},
    {"comma_after_closing_quote_and_no_target", "\"a\",", 1, false, -1, ""},
    {"comma_after_closing_quote_to_the_next", "\"a\",x", 2, false, 1, "x"},
    {"quote_inside_a_field", "my\"file", 1, false, 0, "my\"file"},
    {"quote_after_a_blank", " \"q\"", 1, false, 0, " \"q\""},
    {"quoted_second_field", "a,\"b,c\"", 2, false, 1, "b,c"},
    {"empty_quotes", "\"\"", 1, false, 0, ""},
    {"whole_line_keeps_commas_and_quotes", "a,\"b\",c", 1, true, 0, "a,\"b\",c"},
};

class split_test : public testing::TestWithParam<split_case> {};

TEST_P(split_test, last_field) {
    const split_case& c = GetParam();
    // Starts as junk so that the cases expecting an empty field prove that the function wrote one.
    std::string field = "junk";
    int32_t index = split_last_field(c.typed, c.targets, c.whole_line, field);
    EXPECT_EQ(index, c.index);
    // A refused line promises nothing about the field, so it is not looked at.
    if (index >= 0) {
        EXPECT_EQ(field, c.field);
    }
}

// GoogleTest wants parameterized names to be unique and made of letters, digits and underscores,
// so new labels in either table must keep to that.
INSTANTIATE_TEST_SUITE_P(cases, split_test, testing::ValuesIn(split_cases), case_label());

struct number_case {
    const char* label;
    // Sets the range and the digit limits. An i16 takes at most 4 hex digits or 6 octal ones, and
    // leading zeros count there: &HFFFF is accepted, &H0FFFF is not.
    uint32_t type;
    // For sgl up to 8 significant digits pass and for dbl up to 16. Zeros straight after "0." are
    // not counted, so 0.000012345678 has 8 digits and passes, while 0.0000123456789 has 9 and is
    // refused.
    std::string field;
    // A field that is only begun is accepted with the value it has so far: "-" and "&H" store 0,
    // and "1E-" stores 1.
    bool accepted;
    // A long double with a 64-bit mantissa, as on x86, holds the i64 and u64 limits exactly, so
    // one column serves the integer and the floating types.
    long double value; // when accepted
};

// Defined ahead of number_cases, whose initializers join them into longer fields; namespace
// variables of one file are initialized in the order they are defined.
const std::string zeros_43(43, '0'), zeros_44(44, '0');

// Hex and octal fields give raw bits, not a magnitude: &HFFFF in an i16 is -1, although decimal
// 65535 would be out of range. A dbl target gets the number instead, and 2^64 - 1 rounds up to
// 18446744073709551616 there. Expected sgl values carry the f suffix because the stored value is
// already rounded to float; a plain 1.2345678 would not compare equal. The limits for sgl and dbl
// are checked on both sides, just inside and just outside.
const number_case number_cases[] = {
    {"i16_empty", i16, "", true, 0},
    {"i16_max", i16, "32767", true, 32767},
    {"i16_over_max", i16, "32768", false, 0},
    {"i16_min", i16, "-32768", true, -32768},
    {"i16_under_min", i16, "-32769", false, 0},
    {"i16_minus_alone", i16, "-", true, 0},
    {"i16_zero", i16, "0", true, 0},
    {"i16_minus_zero", i16, "-0", true, 0},
    {"i16_zero_then_zero", i16, "00", false, 0},
    {"i16_leading_zero", i16, "07", false, 0},
    {"i16_negative_leading_zero", i16, "-01", false, 0},
    {"i16_letter", i16, "12a", false, 0},
    {"i16_inner_minus", i16, "1-", false, 0},
    {"i16_blank", i16, " 1", false, 0},
    {"u16_max", u16, "65535", true, 65535},
    {"u16_over_max", u16, "65536", false, 0},
    {"u16_minus", u16, "-", false, 0},
    {"i8_range", i8, "-128", true, -128},
    {"i8_over_max", i8, "128", false, 0},
    {"i32_max", i32, "2147483647", true, 2147483647},
    {"i32_over_max", i32, "2147483648", false, 0},
    {"i32_min", i32, "-2147483648", true, -2147483648.0L},
    {"i64_max", i64, "9223372036854775807", true, 9223372036854775807.0L},
    {"i64_over_max", i64, "9223372036854775808", false, 0},
    {"i64_min", i64, "-9223372036854775808", true, -9223372036854775808.0L},
    {"i64_under_min", i64, "-9223372036854775809", false, 0},
    {"u64_max", u64, "18446744073709551615", true, 18446744073709551615.0L},
    {"u64_over_max", u64, "18446744073709551616", false, 0},
    {"u64_21_digits", u64, "100000000000000000000", false, 0},
    {"ampersand_alone", i16, "&", true, 0},
    {"hex_prefix_alone", i16, "&h", true, 0},
    {"octal_prefix_alone", i16, "&O", true, 0},
    {"unknown_prefix", i16, "&X", false, 0},
    {"hex_raw_bits", i16, "&HFFFF", true, -1},
    {"hex_lower_case", i16, "&h7fff", true, 32767},
    {"hex_digit_beyond_the_width", i16, "&H0FFFF", false, 0},
    {"hex_bad_digit", i16, "&HG", false, 0},
    {"octal_raw_bits", i16, "&O177777", true, -1},
    {"octal_over_the_width", i16, "&O200000", false, 0},
    {"octal_digit_beyond_the_width", i16, "&O0177777", false, 0},
    {"octal_bad_digit", i16, "&O8", false, 0},
    {"i8_octal", i8, "&O377", true, -1},
    {"i8_octal_over", i8, "&O400", false, 0},
    {"i64_hex_16_digits", i64, "&HFFFFFFFFFFFFFFFF", true, -1},
    {"i64_hex_17_digits", i64, "&H10000000000000000", false, 0},
    {"u64_octal_22_digits", u64, "&O1777777777777777777777", true, 18446744073709551615.0L},
    {"u64_octal_22_digits_first_2", u64, "&O2000000000000000000000", false, 0},
    {"single_empty", sgl, "", true, 0},
    {"single_point_alone", sgl, "-.", true, 0},
    {"single_8_digits", sgl, "1.2345678", true, 1.2345678f},
    {"single_9_digits", sgl, "1.23456789", false, 0},
    {"single_point_0_is_no_fraction", sgl, "12345678.0", true, 12345678.0f},
    {"single_9_digits_with_fraction", sgl, "12345678.5", false, 0},
    {"single_zeros_after_the_point_are_not_digits", sgl, "0.000012345678", true, 0.000012345678f},
    {"single_9_digits_after_zeros", sgl, "0.0000123456789", false, 0},
    {"single_refuses_d", sgl, "1D5", false, 0},
    {"double_takes_d_as_e", dbl, "1D5", true, 1e5},
    {"extended_takes_d_as_e", ext, "1d5", true, 1e5L},
    {"single_exponent", sgl, "1e5", true, 1e5f},
    {"exponent_first", sgl, "E5", false, 0},
    {"exponent_after_zero", sgl, "0E5", false, 0},
    {"exponent_after_zero_fraction", sgl, "0.0E1", false, 0},
    {"exponent_after_fraction", sgl, "0.5E1", true, 5},
    {"leading_zero_integer", sgl, "05", false, 0},
    {"zero_point", sgl, "-0.5", true, -0.5f},
    {"two_zeros_point", sgl, "00.5", false, 0},
    {"exponent_leading_zero", sgl, "1E05", false, 0},
    {"exponent_zero", sgl, "1E0", true, 1},
    {"exponent_sign_alone", sgl, "1E-", true, 1},
    {"exponent_two_signs", sgl, "1E+-", false, 0},
    {"second_point", sgl, "1.2.3", false, 0},
    {"point_in_exponent", sgl, "1E5.", false, 0},
    {"single_1e38", sgl, "1E38", true, 1e38f},
    {"single_exponent_40", sgl, "1E39", false, 0},
    {"single_largest", sgl, "3.402823E38", true, 3.402823e38f},
    {"single_above_largest", sgl, "3.4028235E38", false, 0},
    {"single_exponent_39_too_big", sgl, "4E38", false, 0},
    {"single_smallest", sgl, "1.401298E-45", true, 1.401298e-45f},
    {"single_below_smallest", sgl, "1.4E-45", false, 0},
    {"single_exponent_below_44", sgl, "1E-46", false, 0},
    {"single_43_zeros_after_point", sgl, "0." + zeros_43 + "1", true, 1e-44f},
    {"single_44_zeros_alone", sgl, "0." + zeros_44, true, 0},
    {"single_44_zeros_then_digit", sgl, "0." + zeros_44 + "1", false, 0},
    {"double_16_digits", dbl, "1.234567890123456", true, 1.234567890123456},
    {"double_17_digits", dbl, "1.2345678901234567", false, 0},
    {"double_largest", dbl, "1.7976931E308", true, 1.7976931e308},
    {"double_above_largest", dbl, "1.7976932E308", false, 0},
    {"double_exponent_310", dbl, "1E309", false, 0},
    {"double_smallest", dbl, "4.940656E-324", true, 4.940656e-324},
    {"double_below_smallest", dbl, "4E-324", false, 0},
    {"extended_has_no_limits", ext, "1.23456789012345678E400", true, 1.23456789012345678E400L},
    {"single_hex", sgl, "&HFF", true, 255},
    {"single_hex_beyond_32_bits", sgl, "&H100000000", false, 0},
    {"double_hex_64_bits", dbl, "&HFFFFFFFFFFFFFFFF", true, 18446744073709551616.0L},
};

class number_test : public testing::TestWithParam<number_case> {};

TEST_P(number_test, accepted_and_stored) {
    const number_case& c = GetParam();
    // Room and alignment for the largest target, a long double, which takes 16 bytes on x86-64.
    alignas(16) unsigned char variable[32];
    // The fill is not zero, so a case that expects 0 passes only if accept_number really stored
    // it.
    std::memset(variable, 0x5A, sizeof variable);
    // A type missing from the known ones ends the case before anything is written through it.
    ASSERT_TRUE(is_known_target_type(c.type));
    EXPECT_EQ(accept_number(c.field, c.type, variable), c.accepted);
    if (c.accepted) {
        // Compared exactly, without a tolerance, so a value that was rounded differently on its
        // way to the target fails.
        EXPECT_EQ(stored_number(c.type, variable), c.value);
    }
}

INSTANTIATE_TEST_SUITE_P(cases, number_test, testing::ValuesIn(number_cases), case_label());

TEST(input_target_test, unknown_widths_are_not_targets) {
    // 12 is no integer width, and there is no floating type of 16 bits even though the integer of
    // that width exists.
    EXPECT_FALSE(is_known_target_type(12));
    EXPECT_FALSE(is_known_target_type(type_floating | 16));
    EXPECT_TRUE(is_known_target_type(type_text | 7)); // a text target has no width
}

TEST(input_target_test, text_targets_take_the_field_and_fixed_ones_refuse_overflow) {
    rt_string* name = string_new(0, false);
    EXPECT_TRUE(accept_field("  a b  ", {name, type_text}));
    // Blanks at both ends are part of the text; nothing is trimmed.
    EXPECT_EQ(view_of(name), "  a b  ");
    char memory[3];
    // The string works on the caller's array, so the array has to outlive it. The length stays 3
    // whatever is stored.
    rt_string* fixed = string_over_memory(memory, 3, false);
    EXPECT_TRUE(accept_field("ab", {fixed, type_text}));
    // A shorter field is filled up with blanks to the fixed length.
    EXPECT_EQ(view_of(fixed), "ab ");
    EXPECT_FALSE(accept_field("abcd", {fixed, type_text}));
    // Four characters do not fit into three. The field is refused as a whole rather than cut off,
    // and the earlier contents stay.
    EXPECT_EQ(view_of(fixed), "ab ");
    string_release(fixed);
    string_release(name);
}

TEST(input_target_test, reset_empties_targets_unless_told_to_keep_them) {
    rt_string* name = string_assign(string_new(0, false), literal("old"));
    char memory[4] = {'o', 'l', 'd', '!'};
    rt_string* fixed = string_over_memory(memory, 4, false);
    // Both start away from 0, so that a reset and a kept value can be told apart.
    int16_t kept = 12, cleared = 34;
    double real = 5.5;
    reset_input_target({name, type_text});
    reset_input_target({fixed, type_text});
    // The keep flag is or-ed onto the width, and the variable is still a 16-bit integer.
    reset_input_target({&kept, 16 | type_keep_value});
    reset_input_target({&cleared, 16});
    reset_input_target({&real, dbl});
    EXPECT_EQ(view_of(name), "");
    // A fixed string cannot become shorter, so its empty state is four blanks, whereas the other
    // string drops to length 0.
    EXPECT_EQ(view_of(fixed), "    ");
    EXPECT_EQ(kept, 12);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(real, 0.0);
    string_release(fixed);
    string_release(name);
}
} // namespace
