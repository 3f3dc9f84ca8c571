// string_append against the route it stands for, assigning the concatenation: the
// same values for every kind of destination, and no other live string disturbed
// while strings are made, grown and released in random order.
#include "runtime/strings/rt_string.h"
#include "tests/strings/runtime_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {
class string_append_test : public runtime_test {
  protected:
    static rt_string* variable(const std::string& text) {
        return string_assign(string_new(0, false), literal(text));
    }
    // The route string_append replaces.
    static void append_through_concat(rt_string* s, const std::string& bytes) {
        string_assign(s, string_concat(s, string_from_bytes(bytes.data(), int64_t(bytes.size()))));
    }
};

TEST_F(string_append_test, every_kind_of_destination_gets_the_value_of_the_concatenation) {
    char fixed_a[6] = "abc  ", fixed_b[6] = "abc  ";
    struct destination_pair {
        const char* label;
        rt_string* fast;
        rt_string* general;
    };
    rt_string* first = variable("v 1 2 3");
    rt_string* blocker = variable("x"); // right behind `first`: 32 spare bytes of room
    destination_pair pairs[] = {
        {"heap variable with room", first, variable("v 1 2 3")},
        {"the newest heap string", variable("1 2"), variable("1 2")},
        {"empty variable", string_new(0, false), string_new(0, false)},
        {"fixed length", string_over_memory(fixed_a, 5, false),
         string_over_memory(fixed_b, 5, false)},
    };
    for (const char* tail : {",", "", "0123456789012345678901234567890123456789", ", -1,"}) {
        for (destination_pair& p : pairs) {
            string_append(p.fast, tail, int32_t(std::string(tail).size()));
            append_through_concat(p.general, tail);
            EXPECT_EQ(view_of(p.fast), view_of(p.general)) << p.label << " + " << tail;
        }
        temp_cleanup(base, 0);
    }
    EXPECT_EQ(view_of(blocker), "x");
    EXPECT_EQ(std::string(fixed_a, 5), "abc  ") << "a fixed-length value keeps its length";
}

TEST_F(string_append_test, in_place_growth_stops_at_the_next_live_string) {
    // A line made as the writer makes it: a new temporary (with spare bytes behind it)
    // taken over by the variable.
    rt_string* made = string_new(5, true);
    std::string("0 0 0").copy(reinterpret_cast<char*>(made->text), 5);
    rt_string* line = string_assign(string_new(0, false), made);
    rt_string* next = variable("next");
    const uint8_t* where = line->text;
    string_append(line, ",", 1);
    EXPECT_EQ(line->text, where) << "the spare bytes behind a new string take the comma";
    std::string long_tail(64, 'z');
    string_append(line, long_tail.data(), int32_t(long_tail.size()));
    EXPECT_EQ(view_of(line), "0 0 0," + long_tail);
    EXPECT_EQ(view_of(next), "next") << "too long for the room: moved, not written over";
    string_release(next);
    string_release(line);
}

// Random statements over a set of variables: appends (either route), assignments of
// new temporaries, releases and re-creations, each checked against a plain model.
TEST_F(string_append_test, random_statements_keep_every_value) {
    std::mt19937 random(12345);
    constexpr int variables = 12;
    std::vector<rt_string*> strings(variables);
    std::vector<std::string> model(variables);
    for (int i = 0; i < variables; ++i) strings[i] = string_new(0, false);
    long in_place = 0; // appends made in place, so that both routes are exercised
    auto random_text = [&random](int most) {
        std::string text(random() % (most + 1), ' ');
        for (char& c : text) c = char('a' + random() % 26);
        return text;
    };
    for (int step = 0; step < 200000; ++step) {
        int i = int(random() % variables);
        switch (random() % 6) {
        case 0:
        case 1:
        case 2: {
            std::string tail = random_text(step % 1000 == 0 ? 300 : 40);
            const uint8_t* where = strings[i]->text;
            string_append(strings[i], tail.data(), int32_t(tail.size()));
            in_place += !tail.empty() && strings[i]->text == where;
            model[i] += tail;
            break;
        }
        case 3: {
            std::string tail = random_text(8);
            append_through_concat(strings[i], tail);
            model[i] += tail;
            break;
        }
        case 4:
            model[i] = random_text(60);
            string_assign(strings[i], literal(model[i]));
            break;
        default:
            string_release(strings[i]);
            strings[i] = string_new(0, false);
            model[i].clear();
        }
        if (model[i].size() > 2000) {
            model[i].clear();
            string_assign(strings[i], empty_string);
        }
        temp_cleanup(base, 0);
        if (step % 97 != 0) continue;
        for (int k = 0; k < variables; ++k)
            ASSERT_EQ(view_of(strings[k]), model[k]) << "step " << step << ", string " << k;
    }
    EXPECT_GT(in_place, 10000);
    for (rt_string* s : strings) string_release(s);
}

TEST_F(string_append_test, the_temporary_top_is_seen_without_a_cleanup) {
    EXPECT_FALSE(temporaries_above(base));
    literal("t");
    EXPECT_TRUE(temporaries_above(base));
    EXPECT_EQ(temp_mark(), base + 1);
    temp_cleanup(base, 0);
    EXPECT_FALSE(temporaries_above(base));
}
} // namespace
