// The printed-row hook as rows: what is printed on the display page, and the rows
// handed to the sink (a batch run writes each as a line of standard output).
#include "runtime/screen/row_sink.h"

#include "runtime/strings/rt_string.h"
#include "tests/screen/screen_test_support.h"

#include <string>
#include <vector>

namespace {
std::vector<std::string> rows_seen;

void collect(std::string_view row) {
    rows_seen.emplace_back(row);
}

struct printed {
    std::string text;
    bool finish_line;
    bool fit = false; // fit_to_line first, as a printed item does
};

struct row_case {
    const char* label;
    std::vector<printed> prints;
    std::vector<std::string> rows;
};

const std::string x80(80, 'x');
const std::string y79(79, 'y');

const row_case row_cases[] = {
    {"a_prompt_keeps_its_trailing_blank",
     {{" ENTER OBJ file (.obj): ", false, true}, {"", true}},
     {" ENTER OBJ file (.obj): "}},
    {"an_empty_line_is_an_empty_row", {{"", true}}, {""}},
    {"an_answer_after_the_question_mark",
     {{"? ", false}, {"m", false}, {"o", false}, {"", true}},
     {"? mo"}},
    {"a_row_not_yet_ended_is_not_passed", {{"Press any key", false}}, {}},
    {"eighty_characters_then_a_line_end_are_one_row", {{x80, false}, {"", true}}, {x80}},
    {"seventy_nine_characters_are_not_padded", {{y79, false}, {"", true}}, {y79}},
    {"a_long_line_wraps_into_two_rows", {{x80 + "tail", true}}, {x80, "tail"}},
    {"a_wrapped_answer_typed_key_by_key",
     {{"? ", false}, {std::string(78, 'a'), false}, {"b", false}, {"", true}},
     {"? " + std::string(78, 'a'), "b"}},
    {"code_page_bytes_pass_unchanged", {{"\x82t\x82", true}}, {"\x82t\x82"}},
    {"line_feeds_inside_a_text_end_rows", {{"one\ntwo", true}}, {"one", "two"}},
};

class row_sink_test : public testing::TestWithParam<row_case> {
  protected:
    void SetUp() override {
        screen_setup(); // page 0 is the write page and the display page
        clear_screen(); // the page outlives a test: a clean start for each
        write_page()->holding_cursor = 0;
        rows_seen.clear();
        set_printed_row_sink(collect);
    }
    void TearDown() override {
        set_printed_row_sink(nullptr);
        pending_error = 0;
    }
};

TEST_P(row_sink_test, passes_the_finished_rows) {
    for (const printed& p : GetParam().prints) {
        rt_string* text = literal(p.text);
        if (p.fit) fit_to_line(text);
        print_text(text, p.finish_line);
    }
    EXPECT_EQ(rows_seen, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(rows, row_sink_test, testing::ValuesIn(row_cases), case_label());

TEST_F(row_sink_test, a_row_that_scrolls_away_is_passed_before_it_goes) {
    for (int row = 1; row <= 30; ++row) print_text(literal("row " + std::to_string(row)), true);
    ASSERT_EQ(rows_seen.size(), 30u);
    EXPECT_EQ(rows_seen.front(), "row 1");
    EXPECT_EQ(rows_seen.back(), "row 30");
    EXPECT_EQ(rows_seen[23], "row 24");
}

TEST_F(row_sink_test, rows_of_a_page_that_is_not_shown_are_not_passed) {
    int32_t other = -new_text_page(nullptr, 80, 25);
    select_write_page(other); // as the line editor's redraw writes on its work page
    print_text(literal("hidden"), true);
    select_write_page(0);
    print_text(literal("shown"), true);
    EXPECT_EQ(rows_seen, std::vector<std::string>{"shown"});
    free_page(other);
}

TEST_F(row_sink_test, without_a_sink_printing_passes_nothing) {
    set_printed_row_sink(nullptr);
    print_text(literal("quiet"), true);
    EXPECT_TRUE(rows_seen.empty());
}
} // namespace
