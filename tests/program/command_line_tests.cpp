// The command line as rows: arguments in, the kind of run, the answers as code page
// 437 text and the problem of a usage error out.
#include "runtime/program/command_line.h"

#include "tests/screen/screen_test_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {
// Feeds argument lists to parse_command_line and checks the request it returns, then checks the
// usage and version texts on their own. Each row of command_cases holds the arguments and what
// they must give; the parameterized test runs once a row and compares kind, keep_going, answers
// and problem. Rows for help, version and usage errors expect empty answers, so names met on the
// way must not remain in the request. The problem is matched by a part of it, so the wording
// around that part may change.
struct command_case {
    const char* label;
    std::vector<std::string> arguments;
    run_kind kind;
    bool keep_going;
    std::vector<std::string> answers;
    std::string problem; // a part of it
};

// One beyond and exactly at the longest answer taken, 255. Both are defined before command_cases,
// which copies them while it is initialized, in order of definition.
const std::string long_name(256, 'n');
const std::string longest_name(255, 'n');

// In the UTF-8 row the bytes C3 A8 become 8A, C3 A9 become 82 and CE A9 become EA, one byte a
// character in code page 437. The euro sign, E2 82 AC, has no place there and gives the same
// problem as the stray byte FF. Help wins even after --bogus, so an unknown option cannot settle
// the result before the remaining arguments are seen.
const command_case command_cases[] = {
    {"no_arguments_is_the_window", {}, run_kind::window, false, {}, ""},
    {"three_names_are_answers_in_the_window",
     {"a.obj", "b.jpg", "c.wrl"},
     run_kind::window,
     false,
     {"a.obj", "b.jpg", "c.wrl"},
     ""},
    {"batch_with_three_names",
     {"--batch", "a.obj", "b.jpg", "c.wrl"},
     run_kind::batch,
     false,
     {"a.obj", "b.jpg", "c.wrl"},
     ""},
    {"options_may_follow_the_names",
     {"a.obj", "b.jpg", "--keep-going", "c.wrl", "--batch"},
     run_kind::batch,
     true,
     {"a.obj", "b.jpg", "c.wrl"},
     ""},
    {"a_double_dash_ends_the_options",
     {"--batch", "--", "-a.obj", "--b.jpg", "c.wrl"},
     run_kind::batch,
     false,
     {"-a.obj", "--b.jpg", "c.wrl"},
     ""},
    {"a_lone_dash_is_a_name",
     {"--batch", "-", "b.jpg", "c.wrl"},
     run_kind::batch,
     false,
     {"-", "b.jpg", "c.wrl"},
     ""},
    {"utf8_names_become_code_page_437",
     {"--batch", "mod\xC3\xA8le.obj", "t\xC3\xA9x\"\\.jpg", "\xCE\xA9.wrl"},
     run_kind::batch,
     false,
     {"mod\x8Ale.obj", "t\x82x\"\\.jpg", "\xEA.wrl"},
     ""},
    {"blanks_and_commas_are_kept_for_the_editor",
     {"--batch", " a b.obj", "\"c,d.jpg\"", "e,f.wrl"},
     run_kind::batch,
     false,
     {" a b.obj", "\"c,d.jpg\"", "e,f.wrl"},
     ""},
    {"an_answer_of_255_characters_fits",
     {"--batch", "a.obj", longest_name, "c.wrl"},
     run_kind::batch,
     false,
     {"a.obj", longest_name, "c.wrl"},
     ""},
    {"help_wins_over_anything", {"--batch", "--bogus", "--help"}, run_kind::help, false, {}, ""},
    {"short_help", {"-h"}, run_kind::help, false, {}, ""},
    {"version", {"--version", "a"}, run_kind::version, false, {}, ""},
    {"batch_without_names", {"--batch"}, run_kind::usage_error, false, {}, "missing names"},
    {"one_name_is_the_first_answer_in_the_window",
     {"model.obj"},
     run_kind::window,
     false,
     {"model.obj"},
     ""},
    {"two_names_are_the_first_answers_in_the_window",
     {"a.obj", "b.jpg"},
     run_kind::window,
     false,
     {"a.obj", "b.jpg"},
     ""},
    {"four_names_in_the_window",
     {"a", "b", "c", "d"},
     run_kind::usage_error,
     false,
     {},
     "too many names"},
    {"batch_with_one_name",
     {"--batch", "a.obj"},
     run_kind::usage_error,
     false,
     {},
     "missing names"},
    {"four_names",
     {"--batch", "a", "b", "c", "d"},
     run_kind::usage_error,
     false,
     {},
     "too many names"},
    {"unknown_option",
     {"--batch", "-x", "a", "b", "c"},
     run_kind::usage_error,
     false,
     {},
     "unknown option -x"},
    {"keep_going_without_batch",
     {"--keep-going", "a", "b", "c"},
     run_kind::usage_error,
     false,
     {},
     "--keep-going is for --batch runs"},
    {"a_character_code_page_437_lacks",
     {"--batch", "\xE2\x82\xAC.obj", "b", "c"},
     run_kind::usage_error,
     false,
     {},
     "not UTF-8 text"},
    {"bytes_that_are_not_utf8",
     {"--batch", "a", "\xFF.jpg", "c"},
     run_kind::usage_error,
     false,
     {},
     "not UTF-8 text"},
    {"an_enter_inside_a_name",
     {"--batch", "a\rb", "b", "c"},
     run_kind::usage_error,
     false,
     {},
     "control character"},
    {"a_tab_inside_a_name",
     {"--batch", "a", "b\t", "c"},
     run_kind::usage_error,
     false,
     {},
     "control character"},
    {"a_name_too_long_to_type",
     {"--batch", "a", long_name, "c"},
     run_kind::usage_error,
     false,
     {},
     "longer than 255"},
};

class command_line_test : public testing::TestWithParam<command_case> {};

TEST_P(command_line_test, reads_the_arguments) {
    const command_case& c = GetParam();
    // The views point into the strings of the row, which outlives the call, so no text is copied
    // here.
    std::vector<std::string_view> arguments(c.arguments.begin(), c.arguments.end());
    command_line_request request = parse_command_line(arguments);
    EXPECT_EQ(request.kind, c.kind);
    // The row with --keep-going but no --batch expects false: a usage error does not carry the
    // option over.
    EXPECT_EQ(request.keep_going, c.keep_going);
    EXPECT_EQ(request.answers, c.answers);
    // An empty part would be found in any text, so rows without a problem need the exact
    // comparison.
    if (c.problem.empty())
        EXPECT_EQ(request.problem, "");
    else
        EXPECT_NE(request.problem.find(c.problem), std::string::npos) << request.problem;
}

INSTANTIATE_TEST_SUITE_P(rows, command_line_test, testing::ValuesIn(command_cases), case_label());

TEST(command_line_texts, usage_names_every_form_and_version_a_number) {
    std::string usage = usage_text();
    // Each form is searched for on its own, so the order and layout of the text stay free.
    for (const char* form : {"quillform MODEL.obj TEXTURE.jpg SCENE.wrl", "--batch", "--keep-going",
                             "--help", "--version", "quillform MODEL.obj [TEXTURE.jpg]", "3 when"})
        EXPECT_NE(usage.find(form), std::string::npos) << form;
    // regex_match must cover the whole text: the name, three numbers with dots between them, then
    // one newline and nothing more.
    EXPECT_TRUE(
        std::regex_match(version_text(), std::regex("quillform [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version_text();
}
} // namespace
