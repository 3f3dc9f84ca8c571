// Text to number: the field scan over a byte source in memory, the conversion of the
// digit store and the fit to each target type, with the errors of each limit.
#include "runtime/strings/number_scan.h"
#include "tests/strings/memory_source.h"
#include "tests/strings/runtime_fixture.h"

#include <cfloat>
#include <string>

namespace {
constexpr uint32_t single_word = single_type_word;
constexpr uint32_t double_word = 0x20000040;
constexpr uint32_t extended_word = 0x20000100;
// An integer type word is the target's width in bits, with type_unsigned added for the unsigned
// targets, so 8 means -128 to 127 and type_unsigned | 8 means 0 to 255.
constexpr uint32_t int8_word = 8;
constexpr uint32_t int32_word = int32_type_word;
constexpr uint32_t int64_word = 64;
constexpr uint32_t uint8_word = type_unsigned | 8;
constexpr uint32_t uint64_word = type_unsigned | 64;
// It must equal what memory_source holds in stopping until finish runs, or the failing-source test
// could not tell that finish was skipped.
constexpr int32_t none = INT32_MIN; // finish was not called

// The expected value is a long double so that every target's limit, such as -2^63, is held
// exactly. The field is a std::string because some rows build theirs from hundreds of repeated
// digits.
struct row {
    const char* label;
    std::string field;
    uint32_t type_word;
    long double value;
    uint32_t error;
    int32_t stopping; // character handed back to the channel
};

class number_scan_test : public runtime_test {
  protected:
    // Reads one field and compares value, error and stopping character exactly, with no tolerance.
    // The pending error is cleared first because read_number does nothing while one is set: a row
    // that expects error 6 would otherwise spoil every row after it.
    void check(const row& r) {
        pending_error = 0;
        memory_source bytes{r.field};
        long double value = read_number(bytes.source(), r.type_word);
        EXPECT_EQ(value, r.value) << r.label;
        EXPECT_EQ(pending_error, r.error) << r.label;
        EXPECT_EQ(bytes.stopping, r.stopping) << r.label;
    }
};

// A character that cannot continue the number ends the field without an error and is reported as
// the stopping character: "1.2.3" gives 1.2 and '.', and "--1" gives 0 and '-'. Fractions that
// binary cannot hold are expected as doubles, because the scan converts through a double; a
// literal such as 1.2L carries more bits where long double is wider and would compare unequal.
TEST_F(number_scan_test, decimal_fields) {
    const row rows[] = {
        {"leading blanks", "  0.5\r\n", single_word, 0.5L, 0, '\r'},
        {"no digit before the point", "-.25,", single_word, -0.25L, 0, ','},
        {"exponent E", "1.5E3", single_word, 1500, 0, end_of_data},
        {"exponent e", "1.5e3 ", single_word, 1500, 0, ' '},
        {"exponent D", "1.5D3", single_word, 1500, 0, end_of_data},
        {"exponent d with sign", "1.5d+3", single_word, 1500, 0, end_of_data},
        {"negative exponent", "25E-1", double_word, 2.5L, 0, end_of_data},
        {"letter without digits", "1.5E", single_word, 1.5L, 0, end_of_data},
        {"leading zeros", "007", int32_word, 7, 0, end_of_data},
        {"zero", "0.0", single_word, 0, 0, end_of_data},
        {"sign alone", "-", single_word, 0, 0, end_of_data},
        {"stops at a letter", "12abc", int32_word, 12, 0, 'a'},
        {"a tab is no blank", "\t5", int32_word, 0, 0, '\t'},
        {"second point stops", "1.2.3", double_word, static_cast<double>(1.2), 0, '.'},
        {"second exponent letter stops", "1e2e3", double_word, 100, 0, 'e'},
        {"second sign stops", "--1", int32_word, 0, 0, '-'},
        {"trailing sign stops", "1-", int32_word, 1, 0, '-'},
        {"plus sign", "+5", int32_word, 5, 0, end_of_data},
        {"zeros in the fraction", "0.0501", double_word, static_cast<double>(0.0501), 0,
         end_of_data},
        {"zeros inside the digits", "100.05", double_word, static_cast<double>(100.05), 0,
         end_of_data},
        {"exponent zeros are not counted", "1E0000000000000000000005", double_word, 1E5L, 0,
         end_of_data},
        {"digits after the 17th are ignored", "1.23456789012345678999", double_word,
         static_cast<double>(1.2345678901234567), 0, end_of_data},
    };
    for (const row& r : rows) check(r);
}

// Error 62 needs the input to end before anything but blanks was seen. One other character is
// enough to make a field, even an empty one: "," reads as 0 without an error.
TEST_F(number_scan_test, end_of_data_before_a_field) {
    const row rows[] = {
        {"empty", "", single_word, 0, 62, end_of_data},
        {"blanks only", "   ", int32_word, 0, 62, end_of_data},
        {"an empty field is no error", ",", int32_word, 0, 0, ','},
    };
    for (const row& r : rows) check(r);
}

// The limit is on digits as well as on value. Sixteen hexadecimal digits fill 64 bits, so a 17th
// overflows even when all are zeros. Twenty-two octal digits could carry 66 bits, so the first may
// only be 0 or 1: a 1 and 21 sevens are 64 one bits, which read as -1, while a leading 2 needs a
// 65th bit. The 64-bit reading is then fitted to the target, so -1 suits a signed 32-bit target
// but gives error 6 for an unsigned one.
TEST_F(number_scan_test, radix_prefixes) {
    const row rows[] = {
        {"hexadecimal", "&HFF", int32_word, 255, 0, end_of_data},
        {"lower-case hexadecimal", "&hff ", int32_word, 255, 0, ' '},
        {"octal", "&O17", int32_word, 15, 0, end_of_data},
        {"octal stops at 8", "&o78", int32_word, 7, 0, '8'},
        {"unknown radix", "&X1", int32_word, 0, 0, 'X'},
        {"16 hexadecimal digits", "&H000000000000000F", int64_word, 15, 0, end_of_data},
        {"17 digits overflow even as zeros", "&H00000000000000001", int32_word, 0, 6, end_of_data},
        // A 64-bit reading with the top bit set is negative, for every target.
        {"all ones is -1", "&HFFFFFFFFFFFFFFFF", int32_word, -1, 0, end_of_data},
        {"all ones into unsigned", "&HFFFFFFFFFFFFFFFF", uint64_word, 0, 6, end_of_data},
        {"top bit into 64-bit", "&H8000000000000000", int64_word, -0x1p63L, 0, end_of_data},
        {"top bit into 32-bit", "&H8000000000000000", int32_word, 0, 6, end_of_data},
        {"22 octal digits from 1", "&O1777777777777777777777", int32_word, -1, 0, end_of_data},
        {"22 octal digits from 2", "&O2000000000000000000000", int64_word, 0, 6, end_of_data},
        {"23 octal digits", "&O00000000000000000000001", int64_word, 0, 6, end_of_data},
        {"into floating", "&H10", single_word, 16, 0, end_of_data},
    };
    for (const row& r : rows) check(r);
}

// Rounding comes before the range check, and a value out of range reads as 0 with error 6. Thus
// 2147483647.4 becomes 2147483647 and fits, 2147483647.5 is a tie that goes to the even 2147483648
// and overflows, and -0.4 becomes 0, which even an unsigned target accepts.
TEST_F(number_scan_test, integer_targets_round_half_to_even) {
    const row rows[] = {
        {"3.5 up", "3.5", int32_word, 4, 0, end_of_data},
        {"2.5 down", "2.5", int32_word, 2, 0, end_of_data},
        {"-2.5 up", "-2.5", int32_word, -2, 0, end_of_data},
        {"-3.5 down", "-3.5", int32_word, -4, 0, end_of_data},
        {"2.51 up", "2.51", int32_word, 3, 0, end_of_data},
        {"largest 32-bit after rounding", "2147483647.4", int32_word, 2147483647, 0, end_of_data},
        {"beyond 32-bit", "2147483648", int32_word, 0, 6, end_of_data},
        {"rounds beyond 32-bit", "2147483647.5", int32_word, 0, 6, end_of_data},
        {"smallest 32-bit", "-2147483648", int32_word, -2147483648.0L, 0, end_of_data},
        {"8-bit", "-128", int8_word, -128, 0, end_of_data},
        {"beyond 8-bit", "128", int8_word, 0, 6, end_of_data},
        {"unsigned 8-bit", "255", uint8_word, 255, 0, end_of_data},
        {"beyond unsigned 8-bit", "256", uint8_word, 0, 6, end_of_data},
        {"negative into unsigned", "-1", uint8_word, 0, 6, end_of_data},
        {"small negative rounds to 0", "-0.4", uint8_word, 0, 0, end_of_data},
        {"beyond 2^63", "1E19", int64_word, 0, 6, end_of_data},
        // Read through a double, the largest 64-bit integer is 2^63: out of range.
        {"largest 64-bit", "9223372036854775807", int64_word, 0, 6, end_of_data},
        {"2^62", "4611686018427387904", int64_word, 0x1p62L, 0, end_of_data},
    };
    for (const row& r : rows) check(r);
}

// Too large a value is error 6, too small a one is a silent 0. The upper limit is judged on the
// decimal digits: the double nearest to 1.7976931348623158E308 is DBL_MAX, yet that text is
// refused, while 17976931348623157999E289 passes because its digits after the 17th are dropped.
// Extended targets keep the limit of double. Up to 256 significant digits and 18 exponent digits
// are taken; the next digit raises error 6 and is handed back. Leading zeros do not count towards
// the 256, but digits after &H do.
TEST_F(number_scan_test, floating_limits) {
    // Longer than the 256 digits the scan takes, so the read ends inside the run and hands back a
    // '7'.
    const std::string digits_300(300, '7');
    const row rows[] = {
        {"1E39 into single", "1E39", single_word, 0, 6, end_of_data},
        {"-1E39 into single", "-1E39", single_word, 0, 6, end_of_data},
        {"1E39 into double", "1E39", double_word, static_cast<double>(1E39), 0, end_of_data},
        {"largest single", "3.402823466E+38", single_word, static_cast<double>(3.402823466E+38), 0,
         end_of_data},
        {"largest double", "1.7976931348623157E308", double_word, DBL_MAX, 0, end_of_data},
        {"largest double, more digits", "17976931348623157999E289", extended_word, DBL_MAX, 0,
         end_of_data},
        {"beyond the largest double", "1.7976931348623158E308", double_word, 0, 6, end_of_data},
        {"shorter but beyond", "1.8E308", double_word, 0, 6, end_of_data},
        {"exponent beyond 308", "1E309", extended_word, 0, 6, end_of_data},
        {"exponent below -324", "1E-400", double_word, 0, 0, end_of_data},
        {"underflow to zero", "2E-324", double_word, 0, 0, end_of_data},
        {"smallest denormal", "4.9E-324", double_word, 4.9E-324, 0, end_of_data},
        {"18 exponent digits", "1E123456789012345678", double_word, 0, 6, end_of_data},
        {"19 exponent digits", "1E1234567890123456789", double_word, 0, 6, '9'},
        {"300 significant digits", digits_300, double_word, 0, 6, '7'},
        {"256 digits fit", std::string(256, '1') + "E-300", double_word,
         static_cast<double>(1.1111111111111111E-45), 0, end_of_data},
        {"300 zeros then 1", std::string(300, '0') + "1", double_word, 1, 0, end_of_data},
        {"fraction of 300 zeros then 1", "." + std::string(300, '0') + "1", double_word, 1E-301, 0,
         end_of_data},
        {"257 hexadecimal digits", "&H" + std::string(257, '0'), int64_word, 0, 6, '0'},
    };
    for (const row& r : rows) check(r);
}

// The result is narrowed before the comparison, since the long double that read_number returns
// need not be 0 itself. The smallest positive float is about 1.4E-45, so 1E-50 becomes 0 on the
// way.
TEST_F(number_scan_test, a_value_too_small_for_single_reads_as_zero_there) {
    memory_source bytes{"1E-50"};
    auto value = static_cast<float>(read_number(bytes.source(), single_word));
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(pending_error, 0u);
}

// The check for a pending error must come before the source is begun: no begin call, no byte
// consumed, and the earlier error 52 still there for whoever handles it.
TEST_F(number_scan_test, the_source_is_not_touched_while_an_error_is_pending) {
    memory_source bytes{"5"};
    pending_error = 52;
    EXPECT_EQ(read_number(bytes.source(), int32_word), 0);
    EXPECT_EQ(bytes.begin_calls, 0);
    EXPECT_EQ(bytes.position, 0u);
    EXPECT_EQ(pending_error, 52u);
}

// The error comes from the source, 52 for a refusal and 57 for a failed read, and read_number must
// pass it on unchanged with the value 0.
TEST_F(number_scan_test, a_refused_or_failing_source_ends_the_read_at_once) {
    memory_source refused{"5"};
    refused.refuse = true;
    EXPECT_EQ(read_number(refused.source(), int32_word), 0);
    EXPECT_EQ(refused.position, 0u);
    EXPECT_EQ(pending_error, 52u);

    // Both fields are four characters long, so the four offsets reach each of them. At offset 3
    // the digit 1 has already been taken, and the result must still be 0 and not that partial
    // number.
    for (size_t fail_at : {0, 1, 2, 3}) { // in the blanks, sign, digits, radix
        for (const char* field : {" -12", "&H12"}) {
            // The refused read above left 52 pending; without this reset the first failing source
            // would never be touched.
            pending_error = 0;
            memory_source failing{field};
            failing.fail_at = fail_at;
            EXPECT_EQ(read_number(failing.source(), int32_word), 0) << field << fail_at;
            EXPECT_EQ(pending_error, 57u) << field << fail_at; // the source's own error
            EXPECT_EQ(failing.stopping, none) << field << fail_at;
        }
    }
}
} // namespace
