// Formatted output: numeric fields of every kind, string fields, literals, the order of
// calls through one picture, the errors, and a round trip of random singles against
// exact decimal rounding.
#include "runtime/strings/picture_format.h"
#include "tests/strings/runtime_fixture.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <variant>

namespace {
using any_value = std::variant<float, double, long double, int64_t, uint64_t, std::string>;

// The type of the given value decides which entry is called, so the suffixes matter: 1.5f, 1.5 and
// 1.5L go to three different functions and print E, D and F as exponent letters.
struct row {
    const char* label;
    const char* picture;
    any_value given;
    std::string expected;
};

// The output string lives as long as the test, so successive place calls append to it as
// successive values of one statement would.
class picture_format_test : public runtime_test {
  protected:
    void SetUp() override {
        // The base fixture comes first because the string needs its pools; TearDown goes in the
        // opposite order.
        runtime_test::SetUp();
        output = string_new(0, false);
    }
    void TearDown() override {
        string_release(output);
        runtime_test::TearDown();
    }
    // One call of the matching entry; the output collects what every call appends.
    int32_t place(std::string_view picture, const any_value& v, int32_t position = 0) {
        rt_string* p = literal(picture);
        // A visitor with one overload for each alternative of any_value. Numbers go to the entry
        // of their own type and text goes to picture_format; each returns the position at which
        // the next value should continue.
        struct entry {
            rt_string* p;
            int32_t position;
            rt_string* out;
            int32_t operator()(float x) { return format_single(p, x, position, out); }
            int32_t operator()(double x) { return format_double(p, x, position, out); }
            int32_t operator()(long double x) { return format_extended(p, x, position, out); }
            int32_t operator()(int64_t x) { return format_int64(p, x, position, out); }
            int32_t operator()(uint64_t x) { return format_uint64(p, x, position, out); }
            int32_t operator()(const std::string& s) {
                return picture_format(p, position, out, literal(s));
            }
        };
        return std::visit(entry{p, position, output}, v);
    }
    // Starts from an empty output and from the beginning of the picture, and drops the returned
    // position, so it suits pictures that take a single value.
    std::string formatted(std::string_view picture, const any_value& v) {
        string_assign(output, literal(""));
        place(picture, v);
        return text_of(output);
    }
    // The formatter does nothing while an error is pending, hence the reset. A value too wide for
    // its field is no error: the text gets a leading % and pending_error must stay 0.
    void check(const row& r) {
        pending_error = 0;
        EXPECT_EQ(formatted(r.picture, r.given), r.expected) << r.label;
        EXPECT_EQ(pending_error, 0u) << r.label;
    }
    rt_string* output = nullptr;
};

// The width is judged after rounding: 9.99996 becomes 10.0000, which needs two integer digits
// where the picture has one, so the field widens behind a %. A minus needs a position too. For
// -0.25 it replaces the leading zero, giving -.2500, but -1.5 needs both sign and digit and
// overflows.
TEST_F(picture_format_test, one_integer_position_and_four_decimals) {
    const row rows[] = {
        {"half", "#.####", 0.5f, "0.5000"},
        {"zero", "#.####", 0.0f, "0.0000"},
        {"one", "#.####", 1.0f, "1.0000"},
        {"a fifth digit 5 rounds up", "#.####", 0.12345f, "0.1235"},
        {"rounding carries into the integer", "#.####", 0.99996f, "1.0000"},
        {"rounding carries out of the field", "#.####", 9.99996f, "%10.0000"},
        {"the sign takes the only integer position", "#.####", -0.25f, "-.2500"},
        {"no room for sign and digit", "#.####", -1.5f, "%-1.5000"},
        {"two integer digits", "#.####", 12.5f, "%12.5000"},
        {"negative zero keeps its sign", "#.####", -0.0f, "-.0000"},
        {"rounding from no shown digit", ".##", 0.006f, ".01"},
        {"far below the last place", ".##", 0.0006f, ".00"},
    };
    for (const row& r : rows) check(r);
}

// A comma in the picture counts as a position: "##,###" is six wide and holds " 1,234", while
// -1,234 needs six places and "#,###" has five. A double $$ adds the currency sign and one digit
// position. Rounding looks at the exact binary value, so 2.675 goes down, while 123.25 is a true
// tie and goes up to 123.3.
TEST_F(picture_format_test, numeric_fields) {
    const row rows[] = {
        {"leading zero in a wider field", "##.##", 0.5f, " 0.50"},
        {"no integer position", ".##", 0.5f, ".50"},
        {"currency", "$$#.##", 0.5f, " $0.50"},
        {"star fill with a sign", "**#.##", -1.5f, "*-1.50"},
        {"star fill and currency", "**$#.##", 2.5f, "**$2.50"},
        {"currency alone", "$$", int64_t{5}, "$5"},
        {"thousands", "#,###", 1234.0f, "1,234"},
        {"millions", "#,###,###", 1234567.0f, "1,234,567"},
        {"separators with room to spare", "##,###", int64_t{1234}, " 1,234"},
        {"separators that do not fit", "#,###", int64_t{-1234}, "%-1,234"},
        {"leading plus", "+#.##", 1.0f, "+1.00"},
        {"leading plus, negative", "+#.##", -1.0f, "-1.00"},
        {"trailing minus", "#.##-", -1.0f, "1.00-"},
        {"trailing minus, positive", "#.##-", 1.0f, "1.00 "},
        {"trailing plus", "#.##+", 1.0f, "1.00+"},
        {"whole number", "###", int64_t{42}, " 42"},
        {"smallest 64-bit", "#", INT64_MIN, "%-9223372036854775808"},
        {"largest unsigned 64-bit", "#", UINT64_MAX, "%18446744073709551615"},
        {"double precision", "#.##", 2.675, "2.67"}, // 2.67499999... exactly
        {"extended below one", ".##", 0.5L, ".50"},
        {"extended, negative", "#.####", -0.25L, "-.2500"},
        {"extended, wide", "#.#", 123.25L, "%123.3"},
        {"literal after the field", "#.# cm", 2.5f, "2.5 cm"},
    };
    for (const row& r : rows) check(r);
}

// Without a plus in the picture one position before the point is kept for the sign. "##.##^^^^"
// therefore shows one integer digit, and "#.##^^^^" none, so 1.5 becomes 0.15E+01. A leading +
// takes over the sign and frees both positions, as in -25.0E+00. Four carets hold the letter, the
// exponent's sign and two digits; 1E+150 needs three digits there and gets the %.
TEST_F(picture_format_test, exponent_fields) {
    const row rows[] = {
        {"single", "##.##^^^^", 1.5f, " 1.50E+00"},
        {"single, negative", "##.##^^^^", -1.5f, "-1.50E+00"},
        {"double uses D", "##.##^^^^", 1.5, " 1.50D+00"},
        {"extended uses F", "##.##^^^^", 1.5L, " 1.50F+00"},
        {"three exponent digits", "##.##^^^^^", 1234.5f, " 1.23E+003"},
        {"the sign's position shows 0", "#.##^^^^", 1.5f, "0.15E+01"},
        {"negative in the same field", "#.##^^^^", -1.5f, "-.15E+01"},
        {"sign and one digit only", ".#^^^^", 5.0f, " 5E+00"},
        {"exponent too wide", "#.#^^^^", 1E+150, "%0.1D+151"},
        {"signed field", "+##.#^^^^", -25.0f, "-25.0E+00"},
        {"small value", "##.##^^^^", 0.000123f, " 1.23E-04"},
        {"rounding moves the exponent", "##.#^^^^", 9.96f, " 1.0E+01"},
    };
    for (const row& r : rows) check(r);
}

// The width of a backslash field includes both backslashes, so with two blanks between them it
// takes four characters, cutting longer strings and padding shorter ones. An empty string still
// fills the ! field with a blank.
TEST_F(picture_format_test, string_fields) {
    const row rows[] = {
        {"whole string", "<&>", std::string("abc"), "<abc>"},
        {"first character", "!", std::string("abc"), "a"},
        {"first character of nothing", "[!]", std::string(""), "[ ]"},
        {"backslash field cuts", "\\  \\", std::string("abcdef"), "abcd"},
        {"backslash field pads", "\\  \\.", std::string("ab"), "ab  ."},
        {"two backslashes", "\\\\", std::string("abc"), "ab"},
        {"unclosed backslash is a literal", "\\ x&", std::string("y"), "\\ xy"},
    };
    for (const row& r : rows) check(r);
}

// A character that can start a field does so only when what follows completes one. A single $
// before # is plain text, where $$ would be currency, and a point followed by a blank is copied.
// An underscore makes the next character literal, whatever it is.
TEST_F(picture_format_test, literals) {
    const row rows[] = {
        {"underscore takes the next character", "_##.#", 2.5f, "#2.5"},
        {"underscore last is itself", "#_", 2.0f, "2_"},
        {"escaped underscore", "__#", 2.0f, "_2"},
        {"plus alone is a literal", "+ #", 2.0f, "+ 2"},
        {"point alone is a literal", ". #", 2.0f, ". 2"},
        {"dollar alone is a literal", "$#", 2.0f, "$2"},
    };
    for (const row& r : rows) check(r);
}

// A call also copies the literal text after its field, up to the next field. The first field of
// "#.#### #.####," covers positions 0 to 5 and the blank is 6, so the call returns 7. The second
// call copies the comma, reaches the end and returns 0, ready for another round.
TEST_F(picture_format_test, each_call_fills_the_next_field) {
    EXPECT_EQ(place("#.#### #.####,", 0.5f), 7);
    EXPECT_EQ(text_of(output), "0.5000 ");
    EXPECT_EQ(place("#.#### #.####,", 0.25f, 7), 0);
    EXPECT_EQ(text_of(output), "0.5000 0.2500,");
    // A third value starts the picture again.
    EXPECT_EQ(place("#.#### #.####,", 1.0f, 0), 7);
    EXPECT_EQ(text_of(output), "0.5000 0.2500,1.0000 ");
    // Numbers and strings share one picture.
    EXPECT_EQ(place("& = ##", std::string("x")), 4);
    EXPECT_EQ(place("& = ##", int64_t{7}, 4), 0);
    EXPECT_EQ(text_of(output), "0.5000 0.2500,1.0000 x =  7");
    EXPECT_EQ(pending_error, 0u);
}

// Literals passed on the way to the missing or unsuitable field stay in the output; only then
// comes error 5 for no field or 13 for the wrong kind. Infinities and NaN are refused before
// anything is copied. A start position outside the picture, such as 99 or -5, counts as 0.
TEST_F(picture_format_test, a_value_without_a_field_of_its_kind) {
    struct error_row {
        const char* label;
        const char* picture;
        any_value given;
        int32_t position;
        std::string appended;
        uint32_t error;
    };
    const error_row rows[] = {
        {"no field at all", "abc", 1.0f, 0, "abc", 5},
        {"empty picture", "", 1.0f, 0, "", 5},
        {"no field, started inside", "abc", 1.0f, 2, "cabc", 5},
        {"position past the end", "a#", int64_t{3}, 99, "a3", 0},
        {"negative position", "a#", int64_t{3}, -5, "a3", 0},
        {"number meets a string field", "x & #", 1.0f, 0, "x ", 13},
        {"string meets a numeric field", "x # &", std::string("s"), 0, "x ", 13},
        {"string without a field", "ab", std::string("s"), 0, "ab", 5},
        {"infinity", "#.#", INFINITY, 0, "", 5},
        {"not a number", "#.#", std::nan(""), 0, "", 5},
        {"extended infinity", "#.#", -HUGE_VALL, 0, "", 5},
    };
    for (const error_row& r : rows) {
        pending_error = 0;
        string_assign(output, literal(""));
        int32_t next = place(r.picture, r.given, r.position);
        EXPECT_EQ(next, 0) << r.label;
        EXPECT_EQ(text_of(output), r.appended) << r.label;
        EXPECT_EQ(pending_error, r.error) << r.label;
    }
}

// Both the numeric and the string entries must leave the output and the earlier error untouched
// and return 0.
TEST_F(picture_format_test, nothing_happens_while_an_error_is_pending) {
    pending_error = 62;
    EXPECT_EQ(place("#.##", 1.0f), 0);
    EXPECT_EQ(place("&", std::string("x")), 0);
    EXPECT_EQ(text_of(output), "");
    EXPECT_EQ(pending_error, 62u);
}

TEST_F(picture_format_test, widened_fields_hold_every_digit) {
    // 2^13000 has 3,914 digits; the first 1,024 are kept, the rest shown as zeros.
    std::string huge = formatted("#", std::ldexp(1.0L, 13000));
    EXPECT_EQ(huge.size(), 3915u);
    EXPECT_EQ(huge[0], '%');
    EXPECT_EQ(huge.find_first_not_of("0123456789", 1), std::string::npos);
    // If all the digits were zeros, the last character other than '0' would be the % at index 0.
    EXPECT_NE(huge.find_last_not_of('0'), 0u);
    // Index 0 is the %, so the 1,024 kept digits end at index 1024 and the filling zeros start
    // here.
    EXPECT_EQ(huge.find_first_not_of('0', 1025), std::string::npos);
    std::string largest = formatted("#.#", DBL_MAX);
    EXPECT_EQ(largest.substr(0, 18), "%17976931348623157");
    // The % sign, 309 integer digits, then the point and one decimal.
    EXPECT_EQ(largest.size(), 1u + 309 + 2);
}

// The reference: |value| x 10^4 is exact in long double (24 + 14 bits), so rounding
// half up at four places is decided without any decimal conversion.
std::string exact_four_places(float value) {
    long double scaled = std::fabs(static_cast<long double>(value)) * 10000;
    long double whole = std::floor(scaled);
    // The subtraction is exact, so a tie is seen as exactly 0.5: 0.03125 scales to 312.5 and
    // becomes 313 units, or 0.0313.
    auto units = static_cast<uint64_t>(whole) + (scaled - whole >= 0.5L ? 1 : 0);
    uint64_t integer = units / 10000;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%04llu",
                  static_cast<unsigned long long>(units % 10000));
    // signbit also sees the sign of -0.0 and of values that round to zero, which the formatter
    // prints as -.0000.
    bool negative = std::signbit(value);
    if (negative && integer == 0) return std::string("-") + fraction;
    std::string text = (negative ? "-" : "") + std::to_string(integer) + fraction;
    // The picture has one integer position, so a % is due when a sign and a digit compete for it
    // or when the rounded integer part has two digits.
    return negative || integer > 9 ? "%" + text : text;
}

TEST_F(picture_format_test, singles_round_half_up_at_four_places) {
    // A fixed seed repeats the same values on the next run, so a failure can be reproduced.
    std::mt19937 random(20240607);
    std::uniform_real_distribution<float> magnitude(-9.0f, 2.0f); // powers of ten
    // Covers -12.5 to 12.5. Odd multiples give the ties, as 3/32 = 0.09375 does; even ones end by
    // the fourth decimal and must come out unrounded.
    std::uniform_int_distribution<int> thirty_seconds(-400, 400);
    for (int i = 0; i < 20000; ++i) {
        // Half the values are multiples of 1/32, whose fifth decimal is an exact tie.
        float v = i % 2 ? std::pow(10.0f, magnitude(random)) * (random() % 2 ? 1 : -1)
                        : static_cast<float>(thirty_seconds(random)) / 32;
        // The value is printed in hexadecimal because a rounded decimal might not identify the
        // float that failed.
        ASSERT_EQ(formatted("#.####", v), exact_four_places(v)) << std::hexfloat << v;
        // Each round makes new temporaries for its literals; without this 20,000 rounds of them
        // would pile up.
        temp_cleanup(base, 0);
    }
}
} // namespace
