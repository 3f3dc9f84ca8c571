// String values: taking over temporaries, growth in place, compaction and heap
// growth, the temporary list, fixed-length strings and the critical errors.
#include "runtime/core/memory.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Every test starts and ends with no temporaries above its mark.
class string_pool_test : public testing::Test {
  protected:
    void SetUp() override { base = temp_mark(); }
    void TearDown() override { temp_cleanup(base, 0); }

    // The text is copied in without a terminating zero, since the length is held by the string
    // itself. What a test neither consumes nor releases is picked up by TearDown.
    static rt_string* temporary(const std::string& text) {
        rt_string* s = string_new(static_cast<int64_t>(text.size()), true);
        text.copy(reinterpret_cast<char*>(s->text), text.size());
        return s;
    }
    // A variable is not a temporary, so the clean-up in TearDown does not cover it and the test
    // that makes one releases it.
    static rt_string* variable(const std::string& text) {
        rt_string* s = string_new(0, false);
        return string_assign(s, literal(text));
    }
    int32_t base = 0;
};

TEST_F(string_pool_test, assigning_a_temporary_takes_over_its_bytes) {
    rt_string* v = string_new(0, false);
    rt_string* t = temporary("hello");
    // Saved before the assignment, because t's descriptor is recycled by it and t must not be read
    // afterwards.
    const uint8_t* bytes = t->text;
    int32_t top = temp_mark();
    // Counted after both descriptors are taken, so the difference of one can only come from t
    // going back.
    int64_t free_before = string_pool_inspect().free_descriptors;
    EXPECT_EQ(string_assign(v, t), v);
    EXPECT_EQ(v->text, bytes);
    EXPECT_EQ(view_of(v), "hello");
    EXPECT_EQ(temp_mark(), top - 1);                                    // its slot is gone
    EXPECT_EQ(string_pool_inspect().free_descriptors, free_before + 1); // descriptor recycled
    string_release(v);
}

TEST_F(string_pool_test, the_newest_string_grows_in_place) {
    rt_string* v = variable("ab");
    const uint8_t* where = v->text;
    // Growing from 2 to 10 bytes keeps the address because no other string has been placed behind
    // v yet.
    string_assign(v, literal("abcdefghij"));
    EXPECT_EQ(v->text, where);
    EXPECT_EQ(view_of(v), "abcdefghij");
    // With a live string right behind it, a longer value moves it to the end.
    rt_string* w = variable("x");
    std::string long_text(100, 'q');
    string_assign(v, literal(long_text));
    EXPECT_NE(v->text, where);
    EXPECT_EQ(view_of(v), long_text);
    EXPECT_EQ(view_of(w), "x");
    string_release(w);
    string_release(v);
}

TEST_F(string_pool_test, compaction_and_growth_keep_every_value) {
    std::vector<rt_string*> kept;
    std::vector<std::string> values;
    const int64_t start_size = string_pool_inspect().heap_size;
    // Fill more than the heap holds, releasing every other string as we go.
    for (int i = 0; string_pool_inspect().heap_size == start_size; ++i) {
        // The leading number makes each value unique, so mixed-up strings cannot compare equal.
        // For i = 27 the text is "27" followed by 27 times 'b'; for i = 700 the filler is empty
        // and only "700" remains.
        std::string text =
            std::to_string(i) + std::string(static_cast<size_t>(i % 700), 'a' + i % 26);
        rt_string* s = variable(text);
        if (i % 2) {
            string_release(s);
            continue;
        }
        kept.push_back(s);
        // The expected text lives outside the pool, so moving strings about cannot change it.
        values.push_back(text);
    }
    EXPECT_GT(string_pool_inspect().heap_size, start_size);
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(view_of(kept[i]), values[i]) << i;
    heap_compact(0);
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(view_of(kept[i]), values[i]) << i;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) string_release(*it);
}

TEST_F(string_pool_test, releasing_the_last_heap_string_resets_the_fill_mark) {
    // Clear out whatever earlier tests left behind the heap's live strings.
    rt_string* s = temporary("abc");
    EXPECT_GT(string_pool_inspect().heap_used, 0);
    string_release(s);
    // The mark can only be expected at zero when no live string is left; one kept by an earlier
    // test would hold it up.
    if (string_pool_inspect().heap_live == 0) {
        EXPECT_EQ(string_pool_inspect().heap_used, 0);
    }
    rt_string* a = temporary("a");
    int64_t after_a = string_pool_inspect().heap_used;
    rt_string* b = temporary("bb");
    // The mark rises by the two text bytes and 32 more: from 33, say, to 67. As b is the last
    // string, releasing it gives all 34 back.
    EXPECT_EQ(string_pool_inspect().heap_used, after_a + 2 + 32);
    string_release(b);
    EXPECT_EQ(string_pool_inspect().heap_used, after_a);
    string_release(a);
}

TEST_F(string_pool_test, temp_cleanup_releases_down_to_the_base) {
    int32_t mark = temp_mark();
    EXPECT_EQ(temp_cleanup(mark, 7), 7); // nothing above the base
    EXPECT_EQ(temp_mark(), mark);
    // With a mark of 4, these three raise the list to 7. Releasing b leaves it at 7, and releasing
    // c drops it to 5, stopping at a, which is still live.
    rt_string* a = temporary("a");
    rt_string* b = temporary("b");
    rt_string* c = temporary("c");
    (void)a;
    string_release(b); // not the top: the top stays
    EXPECT_EQ(temp_mark(), mark + 3);
    string_release(c); // the top: the dead slot below goes too
    EXPECT_EQ(temp_mark(), mark + 1);
    // Puts a live slot above a again, so the clean-up has two strings to release and must still
    // hand back its second argument, -1.
    temporary("d");
    EXPECT_EQ(temp_cleanup(mark, -1), -1);
    EXPECT_EQ(temp_mark(), mark);
}

TEST_F(string_pool_test, concatenation_with_an_empty_operand_returns_the_other) {
    rt_string* empty_temp = temporary("");
    rt_string* abc = temporary("abc");
    // The very same pointer comes back, so no new string is made and abc stays usable for the
    // calls below.
    EXPECT_EQ(string_concat(abc, empty_temp), abc);
    EXPECT_EQ(string_concat(empty_temp, abc), abc);
    EXPECT_NE(empty_temp->temp_index, 0); // still listed until the clean-up
    rt_string* joined = string_concat(abc, temporary("def"));
    EXPECT_EQ(view_of(joined), "abcdef");
    EXPECT_TRUE(joined->temporary);
}

TEST_F(string_pool_test, fixed_length_strings_pad_and_cut) {
    uint8_t memory[80];
    // The string writes straight into the array, so the array has to outlive it.
    rt_string* line = string_over_memory(memory, 80, false);
    string_assign(line, literal("abc"));
    EXPECT_EQ(line->length, 80);
    EXPECT_EQ(view_of(line), "abc" + std::string(77, ' '));
    std::string hundred(100, 'z');
    // Index 79 is the last byte that fits, so a cut one byte too early would lose the 'y' and show
    // up in the comparison.
    hundred[79] = 'y';
    // An ordinary variable could take over this temporary's bytes; a fixed-length one must still
    // end up with exactly 80.
    string_assign(line, temporary(hundred));
    EXPECT_EQ(view_of(line), hundred.substr(0, 80));
    string_release(line);
}

TEST_F(string_pool_test, permanent_strings) {
    EXPECT_EQ(empty_string->length, 0);
    EXPECT_EQ(view_of(blank_string), " ");
    EXPECT_TRUE(empty_string->in_low_area);
    EXPECT_FALSE(is_consumable(blank_string));
    EXPECT_EQ(string_pool_inspect().low_count, 2);
}

TEST_F(string_pool_test, literals_are_not_copied) {
    // The string points into this array, which is static so that it still exists when TearDown
    // releases the temporary. The length 7 leaves out the terminating zero.
    static const char text[] = "Group {";
    rt_string* s = string_from_bytes(text, 7);
    EXPECT_EQ(reinterpret_cast<const char*>(s->text), text);
    EXPECT_EQ(s->length, 7);
    EXPECT_TRUE(s->read_only && s->temporary);
}

using string_pool_death_test = string_pool_test;

TEST_F(string_pool_death_test, exhausted_memory_is_a_critical_error) {
    // The shift is done in 64 bits because 2,147,483,648 is one more than a 32-bit int can hold.
    EXPECT_EXIT(string_new(int64_t{1} << 31, false), testing::ExitedWithCode(2),
                "--- Critical Error #12 ---\nOut of memory");
    // The failure is armed inside the statement, so it takes effect only in the child process and
    // later tests can still allocate.
    EXPECT_EXIT(
        {
            memory_fail_after(0);
            string_new(4 << 20, false);
        },
        testing::ExitedWithCode(2), "--- Critical Error #12 ---");
}
} // namespace
