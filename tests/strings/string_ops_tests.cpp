// String operations: the character of a code, and trimming with the consumption
// convention (in place only for a consumable temporary).
#include "runtime/strings/string_ops.h"
#include "tests/strings/runtime_fixture.h"

#include <functional>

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

// The rule shared by every operation that returns a part of its argument, shown on
// each of them.
TEST_F(string_ops_test, only_a_consumable_temporary_is_changed_in_place) {
    struct row {
        const char* label;
        std::function<rt_string*(rt_string*)> apply;
        const char* result; // of "  aBc  "
    };
    const row rows[] = {
        {"trim_left", trim_left, "aBc  "},
        {"trim_right", trim_right, "  aBc"},
    };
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

TEST_F(string_ops_test, trimming_nothing_is_the_argument_itself) {
    rt_string* v = variable("abc");
    EXPECT_EQ(trim_left(v), v);
    EXPECT_EQ(trim_right(v), v);
    string_release(v);
}
} // namespace
