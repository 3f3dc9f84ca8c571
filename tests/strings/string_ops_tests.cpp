// String operations: clamping of positions and counts, the consumption convention
// (in place only for a consumable temporary), overwrite of a sub-range, searches and
// comparisons.
#include "runtime/strings/string_ops.h"
#include "tests/strings/runtime_fixture.h"

#include <climits>
#include <functional>
#include <random>

namespace {
// Each test builds its strings as variables, consumable temporaries or literals, because the
// operations treat the three differently: a consumable may be changed in place, while a variable
// or literal must keep its bytes. Temporaries go when the base fixture's TearDown cleans up to its
// mark, so tests that check for leaks or reuse compare descriptor addresses or free descriptor
// counts while the strings are still listed.
class string_ops_test : public runtime_test {
  protected:
    // Assigning to a non-temporary string gives it the value and returns that same string. It is
    // not on the temporary list, so temp_cleanup does not release it; a test that keeps the
    // pointer calls string_release itself.
    static rt_string* variable(std::string_view text) {
        return string_assign(string_new(0, false), literal(text));
    }
    // Unlike literal(), this yields a temporary with writable bytes of its own, which is what lets
    // an operation return its argument changed in place.
    static rt_string* consumable(std::string_view text) { return temporary_copy(text); }
    // Descriptors on the free stack, with at least two put there first: then making a
    // string takes one and releasing one puts it back, so the count shows which strings
    // stayed alive.
    static int64_t free_descriptors() {
        // Both strings are made before either is released. Releasing a first would let b take the
        // same descriptor, and then only one free descriptor would be certain instead of two.
        rt_string* a = string_new(0, false);
        rt_string* b = string_new(0, false);
        string_release(a);
        string_release(b);
        return string_pool_inspect().free_descriptors;
    }
};

// Codes 0 to 255 give a string of one byte. Any other code gives an empty string and sets error 5,
// and the result is a temporary even then.
TEST_F(string_ops_test, char_from_code) {
    struct row {
        const char* label;
        int32_t code;
        std::string text;
        // A std::string rather than a char pointer, since the expected text for code 0 is one zero
        // byte, which a C string would show as empty.
        uint32_t error;
    };
    const row rows[] = {
        {"quote", 34, "\"", 0},       {"byte zero", 0, std::string(1, '\0'), 0},
        {"byte 255", 255, "\xff", 0}, {"above 255", 256, "", 5},
        {"negative", -1, "", 5},
    };
    for (const row& r : rows) {
        // Cleared for each row, so that the 5 expected for -1 comes from its own call and not from
        // the row for 256.
        pending_error = 0;
        rt_string* s = char_from_code(r.code);
        EXPECT_EQ(text_of(s), r.text) << r.label;
        EXPECT_TRUE(s->temporary) << r.label;
        EXPECT_EQ(pending_error, r.error) << r.label;
    }
}

// Positions count from 1, and positions before the string use up the count. Start 0 with count 2
// covers positions 0 and 1, so only "a" is left; start -1 with count 5 covers -1 to 3 and gives
// all of "abc".
TEST_F(string_ops_test, substring_clamps_start_and_count) {
    struct row {
        const char* label;
        int32_t start, count;
        // When false, count is ignored: the rows without a count pass 0 and still get everything
        // from start on.
        bool count_given;
        const char* result;
    };
    // INT32_MAX as both start and count has a sum beyond 32 bits. INT32_MIN with INT32_MAX adds up
    // to -1, so that range ends before position 1 and the result is empty.
    const row rows[] = {
        {"start 0 loses one of the count", 0, 2, true, "a"},
        {"start -1 with a long count", -1, 5, true, "abc"},
        {"start past the end", 4, 1, true, ""},
        {"count cut at the end", 2, 9, true, "bc"},
        {"no count: to the end", 2, 0, false, "bc"},
        {"no count, start 0", 0, 0, false, "abc"},
        {"no count, start past the end", 9, 0, false, ""},
        {"zero count", 2, 0, true, ""},
        {"negative count", 1, -3, true, ""},
        {"extreme start and count do not wrap", INT32_MAX, INT32_MAX, true, ""},
        {"smallest start", INT32_MIN, INT32_MAX, true, ""},
        {"large count from 2", 2, INT32_MAX, true, "bc"},
    };
    for (const row& r : rows) {
        EXPECT_EQ(text_of(substring(variable("abc"), r.start, r.count, r.count_given)), r.result)
            << r.label;
    }
}

// Returning the argument saves a copy when nothing is cut off, even for a variable. A caller
// therefore can't assume that the result is a new string or a temporary.
TEST_F(string_ops_test, substring_of_the_whole_string_is_the_argument_itself) {
    rt_string* v = variable("abc");
    EXPECT_EQ(substring(v, 1, 3, true), v);
    EXPECT_EQ(substring(v, 1, 0, false), v);
}

// The rule shared by every operation that returns a part or a changed copy of its
// argument, shown on each of them.
TEST_F(string_ops_test, only_a_consumable_temporary_is_changed_in_place) {
    struct row {
        const char* label;
        // std::function lets one-argument operations stand in the same column as lambdas that fix
        // the extra arguments.
        std::function<rt_string*(rt_string*)> apply;
        const char* result; // of "  aBc  "
    };
    const row rows[] = {
        {"substring", [](rt_string* s) { return substring(s, 3, 2, true); }, "aB"},
        {"trim_left", trim_left, "aBc  "},
        {"trim_right", trim_right, "  aBc"},
        {"upper_case", upper_case, "  ABC  "},
        {"lower_case", lower_case, "  abc  "},
        {"left_part", [](rt_string* s) { return left_part(s, 3); }, "  a"},
        {"right_part", [](rt_string* s) { return right_part(s, 4); }, "Bc  "},
    };
    // The sample has blanks on both sides and letters of both cases, so every row really changes
    // it. An operation with nothing to do may return a variable itself, as trim_left does in the
    // trimming test, and the check for a new string would then fail.
    for (const row& r : rows) {
        rt_string* temporary = consumable("  aBc  ");
        EXPECT_EQ(r.apply(temporary), temporary) << r.label;
        EXPECT_EQ(text_of(temporary), r.result) << r.label;

        rt_string* v = variable("  aBc  ");
        rt_string* from_variable = r.apply(v);
        EXPECT_NE(from_variable, v) << r.label;
        EXPECT_TRUE(from_variable->temporary) << r.label;
        EXPECT_EQ(text_of(from_variable), r.result) << r.label;
        EXPECT_EQ(text_of(v), "  aBc  ") << r.label;

        // A literal is read-only: copied, and the literal itself released.
        int64_t free_before = free_descriptors();
        rt_string* from_literal = r.apply(literal("  aBc  "));
        EXPECT_EQ(text_of(from_literal), r.result) << r.label;
        // The literal takes one descriptor and the copy another, and releasing the literal puts
        // one back: a net loss of one. A literal left alive would make it two.
        EXPECT_EQ(string_pool_inspect().free_descriptors, free_before - 1) << r.label;
        string_release(v);
    }
}

TEST_F(string_ops_test, trimming) {
    EXPECT_EQ(text_of(trim_left(variable("   "))), "");
    EXPECT_EQ(text_of(trim_right(consumable("   "))), "");
    rt_string* tab_first = variable("\tx ");
    EXPECT_EQ(trim_left(tab_first), tab_first); // a tab is not a blank
    EXPECT_EQ(text_of(trim_right(variable(" x\t"))), " x\t");

    char memory[5] = {'a', 'b', ' ', ' ', ' '};
    rt_string* fixed = string_over_memory(memory, 5, false);
    // The string keeps its five bytes over the caller's array, so the shorter value has to be a
    // new temporary.
    rt_string* trimmed = trim_right(fixed);
    EXPECT_NE(trimmed, fixed);
    EXPECT_TRUE(trimmed->temporary);
    EXPECT_EQ(text_of(trimmed), "ab");
    EXPECT_EQ(text_of(fixed), "ab   ");
    string_release(fixed);
}

// The destination never changes length. A start below 1 skips source bytes as well: with start 0
// and count 2, the "a" of "ab" falls on position 0 and is dropped, and "b" lands on position 1.
// Start -3 skips four bytes, more than "XY" has, so nothing is written.
TEST_F(string_ops_test, overwrite_range_clamps_to_both_strings) {
    struct row {
        const char* label;
        const char* destination;
        int32_t start, count;
        bool count_given;
        const char* source;
        const char* result;
    };
    const row rows[] = {
        {"blank the tag", "v 1 2 3", 1, 2, true, "  ", "  1 2 3"},
        {"count cut at the destination's end", "v 1 2 3", 6, 5, true, "xyz", "v 1 2xy"},
        {"start 0 skips the source's first byte", "v 1 2 3", 0, 2, true, "ab", "b 1 2 3"},
        {"count cut to the source", "abcdef", 2, 9, true, "XY", "aXYdef"},
        {"no count: the source's length", "abcdef", 3, 0, false, "XY", "abXYef"},
        {"start past the end", "abc", 4, 1, true, "X", "abc"},
        {"skip beyond the source", "abc", -3, 9, true, "XY", "abc"},
        {"zero count", "abc", 1, 0, true, "XY", "abc"},
        {"extreme start and count", "abc", INT32_MIN, INT32_MAX, true, "XY", "abc"},
    };
    for (const row& r : rows) {
        rt_string* d = variable(r.destination);
        overwrite_range(d, r.start, r.count, literal(r.source), r.count_given);
        EXPECT_EQ(text_of(d), r.result) << r.label;
        string_release(d);
    }
}

TEST_F(string_ops_test, overwrite_range_within_one_string_moves_like_memmove) {
    rt_string* d = variable("abcdef");
    // Bytes 1 to 4, "abcd", go to positions 2 to 5. A plain forward copy would read bytes it had
    // just written and give "aaaaaf".
    overwrite_range(d, 2, 4, d, true);
    EXPECT_EQ(text_of(d), "aabcdf");
    string_release(d);
}

TEST_F(string_ops_test, overwrite_range_leaves_alone_what_must_not_change) {
    rt_string* d = variable("abc");
    pending_error = 62;
    overwrite_range(d, 1, 1, literal("X"), true);
    EXPECT_EQ(text_of(d), "abc") << "error pending";
    // Must be cleared before the next cases: with an error pending the call writes nothing, and
    // they would pass without testing their own rule.
    pending_error = 0;

    static const char constant[] = "abc";
    rt_string* read_only = literal(constant);
    overwrite_range(read_only, 1, 1, literal("X"), true);
    EXPECT_STREQ(constant, "abc") << "a literal's constant bytes";

    // blank_string and empty_string are shared, so a write here would change the value for every
    // later user, other tests included.
    overwrite_range(blank_string, 1, 1, literal("X"), true);
    EXPECT_EQ(text_of(blank_string), " ") << "the shared blank string";
    overwrite_range(empty_string, 1, 1, literal("X"), true);
    EXPECT_EQ(empty_string->length, 0);
    string_release(d);
}

TEST_F(string_ops_test, parts_blanks_and_repeated_bytes) {
    EXPECT_EQ(text_of(left_part(variable("abc"), -1)), "");
    EXPECT_EQ(text_of(left_part(variable("abc"), 9)), "abc");
    EXPECT_EQ(text_of(right_part(variable("abc"), 2)), "bc");
    EXPECT_EQ(text_of(right_part(variable("abc"), INT32_MAX)), "abc");
    EXPECT_EQ(text_of(blanks(3)), "   ");
    EXPECT_EQ(text_of(blanks(-2)), "");
    EXPECT_EQ(text_of(repeated_byte(2, 0xB0)), "\xB0\xB0");
    EXPECT_EQ(text_of(repeated_byte(-1, 'x')), "");
    // Only ASCII letters change case; code page 437 letters stay as they are.
    EXPECT_EQ(text_of(upper_case(variable("a\x84z{"))), "A\x84Z{");
    // '@' is the byte just before 'A', as '{' above is the one just after 'z', so a letter range
    // that is one too wide shows up here.
    EXPECT_EQ(text_of(lower_case(variable("A\x8E@Z"))), "a\x8E@z");
}

// Positions count from 1 and 0 means not found. An empty sought text matches at the start itself,
// so start 2 gives 2 and start 0 gives 0, although start 0 counts as 1 when there is text to find.
// An empty s or a start beyond its end gives 0 in either case.
TEST_F(string_ops_test, search_text) {
    struct row {
        const char* label;
        int32_t start;
        bool start_given;
        const char* s;
        const char* sought;
        int32_t position;
    };
    const row rows[] = {
        {"found", 0, false, "v 1/2/3", "/", 4},
        {"found from a start", 5, true, "v 1/2/3", "/", 6},
        {"start on the match", 6, true, "v 1/2/3", "/", 6},
        {"not found", 1, true, "abc", "x", 0},
        {"empty s", 1, true, "", "", 0},
        {"start 0 becomes 1", 0, true, "abc", "a", 1},
        {"start 0 with empty sought", 0, true, "abc", "", 0},
        {"empty sought gives the start", 2, true, "abc", "", 2},
        {"start beyond s", 4, true, "abc", "", 0},
        {"no room left for the sought text", 2, true, "abc", "bcd", 0},
        {"sought at the very end", 1, true, "abcab", "ab", 1},
        {"second occurrence", 2, true, "abcab", "ab", 4},
    };
    for (const row& r : rows) {
        EXPECT_EQ(search_text(r.start, literal(r.s), literal(r.sought), r.start_given), r.position)
            << r.label;
    }
}

TEST_F(string_ops_test, byte_code_at) {
    // The byte comes back unsigned, 0xE9 and not a negative number. Without a given position the
    // first byte is read and the 0 passed is ignored.
    EXPECT_EQ(byte_code_at(literal("\xe9x"), 0, false), 0xE9);
    EXPECT_EQ(byte_code_at(literal("ab"), 2, true), 'b');
    EXPECT_EQ(pending_error, 0u);
    for (int32_t position : {0, 3, -1}) {
        pending_error = 0;
        // A result of 0 alone doesn't show a failure, since a zero byte has that code too; the
        // pending error 5 does.
        EXPECT_EQ(byte_code_at(literal("ab"), position, true), 0) << position;
        EXPECT_EQ(pending_error, 5u) << position;
    }
    pending_error = 0;
    EXPECT_EQ(byte_code_at(literal(""), 0, false), 0);
    EXPECT_EQ(pending_error, 5u);
}

// The comparisons return -1 for true and 0 for false. A string that is the beginning of a longer
// one sorts before it, and 0xff sorts after "a" because 255 is greater than 97.
TEST_F(string_ops_test, comparisons) {
    struct row {
        const char* a;
        const char* b;
        int order; // of a against b
    };
    const row rows[] = {
        {"", "", 0},     {"vt", "v ", 1}, {"v ", "v ", 0},
        {"a", "ab", -1}, {"b", "ab", 1},  {"\xff", "a", 1}, // bytes compare unsigned
    };
    for (const row& r : rows) {
        rt_string* a = literal(r.a);
        rt_string* b = literal(r.b);
        std::string label = std::string("'") + r.a + "' vs '" + r.b + "'";
        EXPECT_EQ(string_equal(a, b), r.order == 0 ? -1 : 0) << label;
        EXPECT_EQ(string_not_equal(a, b), r.order != 0 ? -1 : 0) << label;
        EXPECT_EQ(string_less(a, b), r.order < 0 ? -1 : 0) << label;
        EXPECT_EQ(string_less_equal(a, b), r.order <= 0 ? -1 : 0) << label;
        EXPECT_EQ(string_greater(a, b), r.order > 0 ? -1 : 0) << label;
        EXPECT_EQ(string_greater_equal(a, b), r.order >= 0 ? -1 : 0) << label;
    }
}

// Short texts are compared byte by byte, longer ones by the library: random pairs of
// every length on both sides of that line, differing anywhere or not at all.
TEST_F(string_ops_test, equality_of_random_pairs) {
    // The fixed seed makes a failing pair come back on the next run.
    std::mt19937 random(3);
    for (int i = 0; i < 100000; ++i) {
        std::string a(random() % 20, 'x');
        // About a third of the bytes can have any value, zero included, so a comparison that
        // stopped at a zero byte would be caught.
        for (char& c : a) c = char(random() % 3 ? 'a' + random() % 3 : random() % 256);
        std::string b = a;
        // One flipped bit leaves the length the same and changes exactly one byte, so only the
        // byte comparison can tell the two apart.
        if (random() % 2 && !b.empty()) b[random() % b.size()] ^= char(1 << (random() % 8));
        if (random() % 8 == 0) b += char(random() % 256);
        bool equal = a == b;
        ASSERT_EQ(string_equal(literal(a), literal(b)), equal ? -1 : 0) << a << " / " << b;
        ASSERT_EQ(string_not_equal(literal(a), literal(b)), equal ? 0 : -1) << a << " / " << b;
        // Each round makes four literals; releasing them here keeps the temporary list short over
        // 100000 rounds.
        temp_cleanup(base, 0);
    }
}

TEST_F(string_ops_test, operations_that_only_read_release_nothing) {
    rt_string* a = consumable("vt");
    rt_string* b = consumable("v ");
    int64_t free_before = free_descriptors();
    string_equal(a, b);
    string_less(a, b);
    search_text(1, a, b, true);
    byte_code_at(a, 1, true);
    // This does write, but it puts the "v" of b over the "v" of a, so a still reads "vt" below.
    overwrite_range(a, 1, 1, b, true);
    EXPECT_EQ(string_pool_inspect().free_descriptors, free_before);
    EXPECT_EQ(text_of(a), "vt");
    EXPECT_EQ(text_of(b), "v ");
}
} // namespace
