// The shortest text of a single value: rows of values and their texts, then random
// values of every bit pattern, each of whose texts must read back as the same bits
// (through strtof, <charconv>, and a double rounded to single as some readers do),
// with no fewer digits doing so and neither layout shorter than the one chosen.
#include "runtime/strings/shortest_float_text.h"

#include "tests/screen/screen_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <regex>
#include <string>

namespace {
// Checks the writer in two ways. A table fixes exact texts for chosen values, and a loop over
// random bit patterns tests properties instead of stored answers. For the loop, digits_of takes a
// text apart, the two layout functions rebuild both possible forms from the parts, and reads_back
// turns a text into a float again. The rebuilt forms then show whether the writer chose the right
// one.
float from_bits(uint32_t bits) {
    return std::bit_cast<float>(bits);
}

struct float_case {
    const char* label;
    float value;
    const char* text;
};

// The rows sit on the borders between the layouts: 100 ties with 1e2 and stays plain, while 1000
// loses to 1e3. A plain text may end in a filler zero: 123456792 becomes 123456790, which still
// rounds to the same float because neighbours there are 8 apart.
const float_case float_cases[] = {
    {"zero", 0.0f, "0"},
    {"negative_zero_keeps_its_sign", -0.0f, "-0"},
    {"one", 1.0f, "1"},
    {"a_tenth", 0.1f, "0.1"},
    {"a_negative_half_and_two", -2.5f, "-2.5"},
    {"kicads_unit_in_millimetres", 2.54f, "2.54"},
    {"inches_from_millimetres", 0.3937f, "0.3937"},
    {"fractions_keep_their_digits", 123.456f, "123.456"},
    {"a_tie_goes_to_the_plain_form", 100.0f, "100"},
    {"a_hundredth_ties_too", 0.01f, "0.01"},
    {"a_thousand_is_shorter_with_an_exponent", 1000.0f, "1e3"},
    {"a_thousandth_too", 0.001f, "1e-3"},
    {"plain_when_shorter", 123456.0f, "123456"},
    {"plain_when_as_long", 0.0025f, "0.0025"},
    {"an_exponent_with_digits", 1.5e-7f, "1.5e-7"},
    {"a_whole_number_beyond_the_digits", 123456792.0f, "123456790"},
    {"two_to_the_twenty_fourth", 16777216.0f, "16777216"},
    {"one_step_above_one", from_bits(0x3F800001), "1.0000001"},
    {"nine_digits_plain", from_bits(0x447A0001), "1000.00006"},
    {"nine_digits_with_an_exponent", from_bits(0x03B2693B), "1.04860595e-36"},
    {"a_large_exponent", 1e30f, "1e30"},
    {"a_small_negative_exponent", -1e-30f, "-1e-30"},
    {"the_largest_value", std::numeric_limits<float>::max(), "3.4028235e38"},
    {"the_largest_negative_value", -std::numeric_limits<float>::max(), "-3.4028235e38"},
    {"the_smallest_normal_value", std::numeric_limits<float>::min(), "1.1754944e-38"},
    {"the_smallest_normal_negative", -std::numeric_limits<float>::min(), "-1.1754944e-38"},
    {"nine_digits_with_a_sign_and_an_exponent_are_the_longest", -from_bits(0x03B2693B),
     "-1.04860595e-36"},
    {"the_largest_subnormal", from_bits(0x007FFFFF), "1.1754942e-38"},
    {"a_subnormal", from_bits(0x00012345), "1.04488e-40"},
    {"the_smallest_subnormal", std::numeric_limits<float>::denorm_min(), "1e-45"},
    {"the_smallest_negative_subnormal", -std::numeric_limits<float>::denorm_min(), "-1e-45"},
    {"infinity", std::numeric_limits<float>::infinity(), "inf"},
    {"negative_infinity", -std::numeric_limits<float>::infinity(), "-inf"},
    {"not_a_number", std::numeric_limits<float>::quiet_NaN(), "nan"},
};

class shortest_float_test : public testing::TestWithParam<float_case> {};

// Compares texts, not values, so negative zero differs from zero and the NaN row can match at all.
TEST_P(shortest_float_test, writes_the_text) {
    const float_case& c = GetParam();
    EXPECT_EQ(shortest_float_string(c.value), c.text);
}

INSTANTIATE_TEST_SUITE_P(rows, shortest_float_test, testing::ValuesIn(float_cases), case_label());

// The significant digits of a text and its power of ten, found by its own reading.
struct digits_of_text {
    // Without sign, point, or leading and trailing zeros: both 0.0025 and 2.5e-3 give 25.
    std::string digits;
    int exponent = 0; // of the first significant digit
};

// Expects a finite, nonzero text; the sign is skipped here and the caller puts it back.
digits_of_text digits_of(const std::string& text) {
    digits_of_text d;
    size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    // With no point in the mantissa, npos becomes -1 and is replaced by the mantissa's length
    // below, as if a point followed the last digit.
    int point = static_cast<int>(mantissa.find('.'));
    int first = -1;
    for (int i = 0; i < static_cast<int>(mantissa.size()); ++i) {
        char c = mantissa[static_cast<size_t>(i)];
        if (c < '0' || c > '9') continue;
        // Zeros before the first significant digit only place the point; later ones are kept as
        // digits.
        if (first < 0 && c == '0') continue;
        if (first < 0) first = i;
        d.digits += c;
    }
    if (point < 0) point = static_cast<int>(mantissa.size());
    // The point itself takes up an index, hence the two cases. In 123.456 the point is at 3 and
    // the first digit at 0, giving 2; in 0.0025 they are at 1 and 4, giving -3. A written exponent
    // is added on top.
    d.exponent = (first < point ? point - first - 1 : point - first) +
                 (e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1));
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Digits 25 with exponent -3 become 0.0025, 1 with exponent 2 becomes 100, and 123456 with
// exponent 2 becomes 123.456.
std::string layout_plain(const digits_of_text& d) {
    int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0)
        return "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    int whole = d.exponent + 1;
    if (n <= whole) return d.digits + std::string(static_cast<size_t>(whole - n), '0');
    return d.digits.substr(0, static_cast<size_t>(whole)) + "." +
           d.digits.substr(static_cast<size_t>(whole));
}

std::string layout_exponent(const digits_of_text& d) {
    std::string text = d.digits.substr(0, 1);
    if (d.digits.size() > 1) text += "." + d.digits.substr(1);
    return text + "e" + std::to_string(d.exponent);
}

// Bits are compared, so a zero of the wrong sign would not pass. True only if all three readers
// agree with the value.
bool reads_back(const std::string& text, float value) {
    float through_strtof = std::strtof(text.c_str(), nullptr);
    float through_double = static_cast<float>(std::strtod(text.c_str(), nullptr));
    float through_charconv = 0;
    // On a failed parse the result stays 0, which cannot match the nonzero values the loop passes
    // in.
    std::from_chars(text.data(), text.data() + text.size(), through_charconv);
    uint32_t bits = std::bit_cast<uint32_t>(value);
    return std::bit_cast<uint32_t>(through_strtof) == bits &&
           std::bit_cast<uint32_t>(through_double) == bits &&
           std::bit_cast<uint32_t>(through_charconv) == bits;
}

TEST(shortest_float_text, every_kind_of_value_reads_back_and_no_shorter_text_would) {
    // No plus sign, no leading zeros in the whole part or exponent, and no fraction ending in
    // zero.
    const std::regex form(
        "-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?|-?[1-9](\\.[0-9]*[1-9])?e-?[1-9][0-9]?");
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937 random(2024);
    int checked = 0;
    for (int i = 0; i < 400000; ++i) {
        float value = from_bits(static_cast<uint32_t>(random()));
        if (!std::isfinite(value) || value == 0) continue;
        ++checked;
        std::string text = shortest_float_string(value);
        ASSERT_LE(text.size(), shortest_float_room - 1) << text;
        ASSERT_TRUE(std::regex_match(text, form)) << text;
        ASSERT_TRUE(reads_back(text, value)) << text;
        digits_of_text d = digits_of(text);
        // Nine significant digits are enough to tell any two floats apart.
        ASSERT_LE(d.digits.size(), 9u) << text;
        // The value rounded to one digit fewer reads back as another value.
        if (d.digits.size() > 1) {
            char fewer[64];
            // The precision counts digits after the first, so size minus 2 prints one digit fewer:
            // nine digits give precision 7, which is eight digits. One-digit texts are left out,
            // as their precision would be negative.
            std::snprintf(fewer, sizeof fewer, "%.*e", static_cast<int>(d.digits.size()) - 2,
                          static_cast<double>(value));
            ASSERT_FALSE(reads_back(fewer, value)) << text << " and " << fewer;
        }
        // Neither layout of the digits is shorter; a tie is plain.
        std::string sign = std::signbit(value) ? "-" : "";
        std::string plain = sign + layout_plain(d), exponent = sign + layout_exponent(d);
        // For 0.0025 both forms have six characters, so the plain one is expected.
        ASSERT_EQ(text, plain.size() <= exponent.size() ? plain : exponent);
    }
    // About one pattern in 256 is an infinity or NaN, so some 398000 values should remain; far
    // fewer would mean the loop tested little.
    EXPECT_GT(checked, 390000);
}
} // namespace
