// Numbers to text: the sign column of integers, and the plain and exponent forms of
// single and double precision values.
#include "runtime/strings/number_text.h"
#include "tests/strings/runtime_fixture.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace {
class number_text_test : public runtime_test {};

// A value that is not negative gets a blank where the minus would stand, so 123 and -45 both start
// with a sign column. The smallest value of each signed width is included because its magnitude
// does not fit the same type: 2147483648 is beyond a 32-bit integer.
TEST_F(number_text_test, integers_have_a_sign_column) {
    struct row {
        const char* label;
        rt_string* text;
        const char* expected;
    };
    // Every conversion runs while the table is built, so all the results are alive together and
    // each call must return a string of its own.
    const row rows[] = {
        {"zero", int_to_text(0), " 0"},
        {"minus one", int_to_text(-1), "-1"},
        {"positive", int_to_text(123), " 123"},
        {"negative", int_to_text(-45), "-45"},
        {"smallest 32-bit", int_to_text(INT32_MIN), "-2147483648"},
        {"largest 32-bit", int_to_text(INT32_MAX), " 2147483647"},
        {"smallest 8-bit", int8_to_text(INT8_MIN), "-128"},
        {"smallest 16-bit", int16_to_text(INT16_MIN), "-32768"},
        {"smallest 64-bit", int64_to_text(INT64_MIN), "-9223372036854775808"},
        {"unsigned 8-bit", uint8_to_text(255), " 255"},
        {"unsigned 16-bit", uint16_to_text(65535), " 65535"},
        {"unsigned 32-bit", uint32_to_text(UINT32_MAX), " 4294967295"},
        {"unsigned 64-bit", uint64_to_text(UINT64_MAX), " 18446744073709551615"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(text_of(r.text), r.expected) << r.label;
        // The caller does not release these results one by one; as temporaries they go with
        // temp_cleanup, as in numbers_bench.
        EXPECT_TRUE(r.text->temporary) << r.label;
    }
}

// Seven significant digits are kept, and the plain form is used only while the number fits in
// seven places. So 1E+7 takes an exponent although it has one significant digit, and .000012 stays
// plain while .00001234, with eight decimals, does not. Negative zero loses its sign here, unlike
// in the picture formatter.
TEST_F(number_text_test, single_precision) {
    struct row {
        const char* label;
        float value;
        const char* expected;
    };
    const row rows[] = {
        {"whole", 100, " 100"},
        {"one decimal", 2.5f, " 2.5"},
        {"no zero before the point", 0.1f, " .1"},
        {"negative below one", -0.25f, "-.25"},
        {"seven digits stay plain", 1234567, " 1234567"},
        {"eight digits take an exponent", 12345678, " 1.234568E+07"},
        {"ten million", 1E+7f, " 1E+07"},
        {"small but short", 0.000012f, " .000012"},
        {"small and long", 0.00001234f, " 1.234E-05"},
        {"tiny", 1E-8f, " 1E-08"},
        {"large negative", -1E+20f, "-1E+20"},
        {"rounding to seven digits", 0.3f, " .3"},
        {"rounded to seven digits", 16777215.0f, " 1.677722E+07"},
        {"largest", FLT_MAX, " 3.402823E+38"},
        {"smallest denormal", 1E-45f, " 1.401298E-45"},
        {"zero", 0.0f, " 0"},
        {"negative zero", -0.0f, " 0"},
        {"infinity", INFINITY, " INF"},
        {"negative infinity", -INFINITY, "-INF"},
        {"not a number", NAN, " NAN"},
    };
    for (const row& r : rows) EXPECT_EQ(text_of(single_to_text(r.value)), r.expected) << r.label;
}

// The rules are those of single precision with sixteen digits and the letter D. When the 16th
// digit comes out as 9 the value is rounded to fifteen: 0.1 + 0.7 is 0.7999999999999999 in sixteen
// digits and prints as .8. The plain form ends between 1E-16, which needs sixteen decimals, and
// 1E-17. Exponents have at least two digits and grow to three when needed.
TEST_F(number_text_test, double_precision) {
    struct row {
        const char* label;
        double value;
        const char* expected;
    };
    const row rows[] = {
        {"tenth", 0.1, " .1"},
        {"sixteen digits", 1.0 / 3, " .3333333333333333"},
        {"sixteen digits of two thirds", 2.0 / 3, " .6666666666666666"},
        {"16th digit 9: fifteen digits", 0.1 + 0.7, " .8"},
        {"binary noise hidden", 0.1 + 0.2, " .3"},
        {"sixteen integer digits", 1234567890123456.0, " 1234567890123456"},
        {"seventeen integer digits", 12345678901234567.0, " 1.234567890123457D+16"},
        {"three-digit exponent", 1E+100, " 1D+100"},
        {"negative exponent", 1.5E-20, " 1.5D-20"},
        {"small but short", 1E-16, " .0000000000000001"},
        {"small and short, one place further", 1E-17, " 1D-17"},
        {"smallest denormal", 4.9E-324, " 4.940656458412465D-324"},
        {"largest", DBL_MAX, " 1.797693134862316D+308"},
        {"negative", -2.5, "-2.5"},
        {"zero", 0.0, " 0"},
    };
    for (const row& r : rows) EXPECT_EQ(text_of(double_to_text(r.value)), r.expected) << r.label;
}
} // namespace
