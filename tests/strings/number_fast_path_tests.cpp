// The short routes of number text against the general ones they stand beside: the
// integer text written into a buffer, the "#.####" field made without the picture
// engine, and the short decimal conversion of the field scan, each compared over
// tables and many random inputs.
#include "runtime/strings/number_scan.h"
#include "runtime/strings/number_text.h"
#include "runtime/strings/picture_field.h"
#include "runtime/strings/picture_format.h"
#include "runtime/strings/type_words.h"
#include "tests/strings/memory_source.h"
#include "tests/strings/runtime_fixture.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
class number_fast_path_test : public runtime_test {
  protected:
    void TearDown() override {
        digit_point_shortcut_on = true;
        runtime_test::TearDown();
    }
    std::string through_picture(float value, bool shortcut = false) {
        digit_point_shortcut_on = shortcut;
        rt_string* out = string_new(0, true);
        format_single(literal("#.####"), value, 0, out);
        digit_point_shortcut_on = true;
        return text_of(out);
    }
    void compare_digit_point_field(float value, const std::string& general);
    std::mt19937_64 random{20261215};
};

// The one integer formatter against std::to_chars: every digit count, the values
// around each power of ten, the extremes, and random values of every size.
TEST_F(number_fast_path_test, integer_texts_are_the_digits_to_chars_writes) {
    std::vector<int64_t> values = {0, 1, -1, INT64_MAX, INT64_MIN, INT64_MIN + 1};
    for (int64_t power = 1; power <= INT64_MAX / 10; power *= 10)
        values.insert(values.end(), {power - 1, power, power + 1, -power, 10 * power - 1});
    for (int i = 0; i < 200000; ++i) values.push_back(int64_t(random() >> (random() % 64)));
    for (int64_t value : values) {
        char expected[24], text[24];
        char* end = std::to_chars(expected, expected + sizeof expected, value).ptr;
        ASSERT_EQ(std::string(text, put_integer(text, value)), std::string(expected, end));
        if (value < INT32_MIN || value > INT32_MAX) continue;
        std::string sign_column = (value < 0 ? "" : " ") + std::string(expected, end);
        int32_t length = int32_text(int32_t(value), text);
        ASSERT_EQ(std::string(text, size_t(length)), sign_column);
    }
}

// The short branch answers every finite value below 10^9 in magnitude, with the
// general branch's text; larger, infinite and not-a-number values are left to it.
void number_fast_path_test::compare_digit_point_field(float value, const std::string& general) {
    uint64_t before = digit_point_shortcut_fields;
    std::string text = through_picture(value, true);
    ASSERT_EQ(pending_error, std::isfinite(value) ? 0u : 5u) << value;
    pending_error = 0;
    bool expected = std::isfinite(value) && std::fabs(value) < 1e9f;
    ASSERT_EQ(digit_point_shortcut_fields - before, expected ? 1u : 0u)
        << value << " gives \"" << general << "\"";
    ASSERT_EQ(text, general) << value;
}

TEST_F(number_fast_path_test, digit_point_field_equals_the_picture_on_a_table) {
    const float table[] = {0.0f,     0.5f,   1.0f,   0.12345f,      0.99996f, 9.99996f, 9.99994f,
                           9.99995f, -0.25f, -0.0f,  -1.5f,         12.5f,    0.00005f, 0.00004999f,
                           1e-30f,   5e-30f, 1e-45f, 0.33335f,      0.99995f, 1.23455f, 2.5f,
                           7.77775f, 10.0f,  1e30f,  std::nanf(""), INFINITY};
    for (float value : table) {
        std::string general = std::isfinite(value) ? through_picture(value) : "";
        pending_error = 0;
        compare_digit_point_field(value, general);
        temp_cleanup(base, 0);
    }
}

TEST_F(number_fast_path_test, digit_point_field_equals_the_picture_on_random_values) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), wide(-2.0f, 11.0f), huge(-2e9f, 2e9f);
    for (int i = 0; i < 100000; ++i) {
        float value;
        switch (i % 5) {
        case 0: value = unit(random); break;
        case 4: value = huge(random) / float(1 << (random() % 31)); break;
        case 1: value = wide(random); break;
        case 2: { // on and next to the rounding boundaries x.xxxx5
            float boundary = float((random() % 1000000) + 0.5) / 10000.0f;
            if (random() & 1) boundary = -boundary;
            value = std::nextafter(boundary, (random() & 1) ? 20.0f : -1.0f);
            if (random() & 1) value = boundary;
            break;
        }
        default: { // any finite bit pattern
            uint32_t bits = uint32_t(random());
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value)) value = 0.75f;
        }
        }
        compare_digit_point_field(value, through_picture(value));
        temp_cleanup(base, 0);
    }
}

// A decimal field with at most 17 significant digits reads as the double nearest to
// its text, which std::from_chars gives independently; an integer target then rounds
// that half to even. Random fields in every shape the scan accepts, short and long.
struct decimal_field {
    std::string field;  // as the scan sees it
    std::string oracle; // the same number for std::from_chars
};

decimal_field random_decimal(std::mt19937_64& random) {
    auto digits = [&random](int most) {
        std::string text(random() % (most + 1), '0');
        for (char& c : text) c = char('0' + random() % 10);
        return text;
    };
    std::string whole = digits(random() % 3 == 0 ? 17 : 8);
    std::string fraction = random() % 3 ? digits(random() % 2 ? 8 : 15) : "";
    if (random() % 5 == 0) whole = std::string(random() % 4, '0') + whole; // leading zeros
    bool point = !fraction.empty() || random() % 4 == 0;
    int exponent = random() % 4 == 0 ? int(random() % 61) - 30 : 0;
    char letter = "EeDd"[random() % 4];
    std::string sign = random() % 4 == 0 ? "-" : random() % 8 == 0 ? "+" : "";
    decimal_field f;
    f.field = sign + whole + (point ? "." : "") + fraction;
    if (exponent != 0) f.field += letter + std::to_string(exponent);
    f.oracle =
        (sign == "-" ? "-0" : "0") + whole + "." + fraction + "0e" + std::to_string(exponent);
    return f;
}

int significant_digits(const std::string& text) {
    int count = 0;
    bool started = false;
    for (char c : text) {
        if (c == 'e') break;
        if (c < '0' || c > '9') continue;
        started |= c != '0';
        count += started;
    }
    return count;
}

TEST_F(number_fast_path_test, decimal_fields_read_as_their_nearest_double) {
    constexpr uint32_t double_word = 0x20000040;
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        decimal_field f = random_decimal(random);
        // Digits beyond the 17th are ignored by the scan: such fields are left out, and
        // so is an empty one (the end of the data, not a field).
        if (significant_digits(f.oracle) > 17 || f.field.empty()) continue;
        double expected = 0;
        std::from_chars(f.oracle.data(), f.oracle.data() + f.oracle.size(), expected);
        if (expected == 0) expected = 0; // a field without digits reads as +0
        pending_error = 0;
        memory_source bytes{f.field};
        long double read = read_number(bytes.source(), double_word);
        ASSERT_EQ(pending_error, 0u) << f.field;
        ASSERT_EQ(read, static_cast<long double>(expected)) << f.field;
        ASSERT_EQ(std::signbit(read), std::signbit(expected)) << f.field;
        // The same field into a 32-bit integer: half to even, or Overflow.
        pending_error = 0;
        memory_source again{f.field};
        long double whole = read_number(again.source(), int32_type_word);
        double rounded = std::nearbyint(expected);
        bool fits = rounded >= INT32_MIN && rounded <= INT32_MAX;
        ASSERT_EQ(pending_error, fits ? 0u : 6u) << f.field;
        ASSERT_EQ(whole, fits ? static_cast<long double>(rounded) : 0.0L) << f.field;
        ++checked;
    }
    EXPECT_GT(checked, 100000);
}
// Whole fields into integer targets of every width, signed and unsigned: the value is
// the nearest double of the field (so beyond 2^53 it is that double, not the written
// integer), and the verdict is that double against the target's range.
TEST_F(number_fast_path_test, whole_fields_into_integers_of_every_width) {
    std::vector<std::string> fields = {"9007199254740992",
                                       "9007199254740993",
                                       "900719925474099E1",
                                       "-9007199254740993",
                                       "127",
                                       "128",
                                       "-128",
                                       "-129",
                                       "255",
                                       "256",
                                       "-1",
                                       "65535",
                                       "65536",
                                       "2147483647E0",
                                       "4294967295",
                                       "18014398509481985",
                                       "1E15",
                                       "1E18",
                                       "-32768",
                                       "3E4"};
    for (int i = 0; i < 100000; ++i) {
        std::string field = random() % 4 == 0 ? "-" : "";
        int digits = 1 + int(random() % 15);
        field += char('1' + random() % 9);
        for (int d = 1; d < digits; ++d) field += char('0' + random() % 10);
        int zeros = int(random() % 6);
        if (random() % 2)
            field.append(size_t(zeros), '0');
        else if (zeros > 0)
            field += "E" + std::to_string(zeros);
        fields.push_back(field);
    }
    for (const std::string& field : fields) {
        double nearest = 0;
        std::from_chars(field.data(), field.data() + field.size(), nearest);
        for (uint32_t width : {8u, 16u, 32u, 63u, 64u}) {
            for (uint32_t sign : {0u, uint32_t{type_unsigned}}) {
                uint32_t type_word = 0x08400000u | sign | width;
                long double low = sign ? 0.0L : -std::ldexp(1.0L, int(width) - 1);
                long double high = std::ldexp(1.0L, int(sign ? width : width - 1)) - 1;
                // Beyond 2^63 in magnitude nothing fits, an unsigned 64-bit target neither.
                bool fits = nearest >= low && nearest <= high && std::fabs(nearest) <= 0x1p63;
                pending_error = 0;
                memory_source bytes{field};
                long double read = read_number(bytes.source(), type_word);
                ASSERT_EQ(pending_error, fits ? 0u : 6u)
                    << field << " width " << width << (sign ? " unsigned" : "");
                ASSERT_EQ(read, fits ? static_cast<long double>(nearest) : 0.0L)
                    << field << " width " << width << (sign ? " unsigned" : "");
            }
        }
    }
}
} // namespace
