// The command line as rows: arguments in; the kind of run, the answers as code page
// 437 text, the options, and the problem of a usage error out. Then the factor of
// --scale as rows of text, and the texts the program prints.
#include "runtime/program/command_line.h"

#include "tests/screen/screen_test_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
// The request's flags and options as words, those that differ from a plain run.
std::string settings_of(const command_line_request& request) {
    // The words come in the order of the tests below, whatever the order of the arguments, and
    // expected settings have to be spelled in that order: -q after --z-up still gives "quiet
    // z-up".
    std::ostringstream words;
    const conversion_options& o = request.options;
    if (request.keep_going) words << " keep-going";
    if (request.quiet) words << " quiet";
    // A factor of 1 is the plain run and gives no word. The stream prints up to six significant
    // digits, enough to show 0.3937 as typed.
    if (o.scale != 1) words << " scale=" << o.scale;
    if (o.z_up) words << " z-up";
    if (o.no_textures) words << " no-textures";
    if (o.gather) words << " gather";
    if (o.started_with_model) words << " started-with-model";
    if (request.batch_asked) words << " batch-asked";
    std::string text = words.str();
    // Each word brought a leading blank, and the first one is cut off. An empty text is returned
    // as it is, since substr(1) would throw on it.
    return text.empty() ? text : text.substr(1);
}

// One command line and what parsing it has to give. Answers and settings are compared whole, so a
// flag set without being asked for fails the row; the problem is empty for a run that is accepted.
struct command_case {
    // The label names the row's test, so it has to be unique and made of letters, digits and
    // underscores, as the test library demands of parameter names.
    const char* label;
    std::vector<std::string> arguments;
    run_kind kind;
    std::vector<std::string> answers;
    std::string settings; // settings_of the request
    std::string problem;  // a part of it
};

// One character beyond the longest answer accepted; the next constant is the longest that is.
// Parentheses give a count and a character, where braces would be taken as a list of characters.
const std::string long_name(256, 'n');
const std::string longest_name(255, 'n');
// The table copies these strings when it is initialised, so they have to stand before it: within a
// file, such objects are initialised in the order they are written.
const std::vector<std::string> abc = {"a.obj", "b.jpg", "c.wrl"};
constexpr run_kind window = run_kind::window, batch = run_kind::batch,
                   usage_error = run_kind::usage_error;

// Batch runs need exactly three names, and the window takes none to three. A usage error comes
// with no answers, and batch-asked is set just there, when --batch was among the arguments; in an
// accepted batch run the kind already tells it. Names go from UTF-8 to code page 437, so C3 A8
// becomes the one byte 8A. A \x escape runs on over any hexadecimal digits that follow, so a
// letter from a to f right after one needs the literal split in two.
const command_case command_cases[] = {
    // The kinds of run, and the names.
    {"no_arguments_is_the_window", {}, window, {}, "", ""},
    {"three_names_are_answers_in_the_window", abc, window, abc, "started-with-model", ""},
    {"batch_with_three_names", {"--batch", "a.obj", "b.jpg", "c.wrl"}, batch, abc, "", ""},
    {"options_may_follow_the_names",
     {"a.obj", "b.jpg", "--keep-going", "c.wrl", "--batch"},
     batch,
     abc,
     "keep-going",
     ""},
    {"a_double_dash_ends_the_options",
     {"--batch", "--", "-a.obj", "--b.jpg", "c.wrl"},
     batch,
     {"-a.obj", "--b.jpg", "c.wrl"},
     "",
     ""},
    {"options_after_the_double_dash_are_names",
     {"--batch", "a.obj", "--", "--z-up", "-q"},
     batch,
     {"a.obj", "--z-up", "-q"},
     "",
     ""},
    {"a_lone_dash_is_a_name",
     {"--batch", "-", "b.jpg", "c.wrl"},
     batch,
     {"-", "b.jpg", "c.wrl"},
     "",
     ""},
    {"utf8_names_become_code_page_437",
     {"--batch", "mod\xC3\xA8le.obj", "t\xC3\xA9x\"\\.jpg", "\xCE\xA9.wrl"},
     batch,
     {"mod\x8Ale.obj", "t\x82x\"\\.jpg", "\xEA.wrl"},
     "",
     ""},
    {"blanks_commas_and_quotes_are_kept",
     {"--batch", " a b.obj", "\"c,d.jpg\"", "e,f.wrl"},
     batch,
     {" a b.obj", "\"c,d.jpg\"", "e,f.wrl"},
     "",
     ""},
    {"an_answer_of_255_characters_fits",
     {"--batch", "a.obj", longest_name, "c.wrl"},
     batch,
     {"a.obj", longest_name, "c.wrl"},
     "",
     ""},
    {"help_wins_over_anything", {"--batch", "--bogus", "--help"}, run_kind::help, {}, "", ""},
    {"help_wins_over_a_bad_factor", {"--scale", "0", "-h"}, run_kind::help, {}, "", ""},
    {"short_help", {"-h"}, run_kind::help, {}, "", ""},
    {"version", {"--version", "a"}, run_kind::version, {}, "", ""},
    {"one_name_is_the_first_answer_in_the_window",
     {"model.obj"},
     window,
     {"model.obj"},
     "started-with-model",
     ""},
    {"two_names_are_the_first_answers_in_the_window",
     {"a.obj", "b.jpg"},
     window,
     {"a.obj", "b.jpg"},
     "started-with-model",
     ""},
    // The options of the scene, in the window and in a batch run.
    {"scale_with_its_factor_apart",
     {"--batch", "--scale", "2.54", "a.obj", "b.jpg", "c.wrl"},
     batch,
     abc,
     "scale=2.54",
     ""},
    {"scale_with_its_factor_joined",
     {"a.obj", "--scale=0.3937", "b.jpg", "c.wrl"},
     window,
     abc,
     "scale=0.3937 started-with-model",
     ""},
    {"the_last_scale_counts",
     {"--scale", "25.4", "--batch", "a.obj", "b.jpg", "c.wrl", "--scale", "0.5"},
     batch,
     abc,
     "scale=0.5",
     ""},
    {"a_factor_of_one_is_as_none",
     {"--batch", "--scale", "1", "a.obj", "b.jpg", "c.wrl"},
     batch,
     abc,
     "",
     ""},
    {"the_factor_may_look_like_a_name",
     {"--batch", "--scale", "2", "2", "b.jpg", "c.wrl"},
     batch,
     {"2", "b.jpg", "c.wrl"},
     "scale=2",
     ""},
    {"every_option_of_the_scene_in_a_batch_run",
     {"--z-up", "--batch", "--no-textures", "a.obj", "--gather", "b.jpg", "-q", "c.wrl"},
     batch,
     abc,
     "quiet z-up no-textures gather",
     ""},
    {"every_option_of_the_scene_in_the_window",
     {"--z-up", "--no-textures", "--gather", "--scale", "1000"},
     window,
     {},
     "scale=1000 z-up no-textures gather",
     ""},
    {"quiet_in_a_batch_run",
     {"--batch", "--quiet", "a.obj", "b.jpg", "c.wrl"},
     batch,
     abc,
     "quiet",
     ""},
    {"keep_going_and_quiet",
     {"--batch", "a.obj", "b.jpg", "c.wrl", "--keep-going", "--quiet"},
     batch,
     abc,
     "keep-going quiet",
     ""},
    // Usage errors.
    {"batch_without_names", {"--batch"}, usage_error, {}, "batch-asked", "missing names"},
    {"four_names_in_the_window", {"a", "b", "c", "d"}, usage_error, {}, "", "too many names"},
    {"batch_with_one_name", {"--batch", "a.obj"}, usage_error, {}, "batch-asked", "missing names"},
    {"four_names",
     {"--batch", "a", "b", "c", "d"},
     usage_error,
     {},
     "batch-asked",
     "too many names"},
    {"unknown_option",
     {"--batch", "-x", "a", "b", "c"},
     usage_error,
     {},
     "batch-asked",
     "unknown option -x"},
    {"an_unknown_option_of_the_window",
     {"--bogus", "a.obj"},
     usage_error,
     {},
     "",
     "unknown option --bogus"},
    {"a_name_that_begins_with_a_dash",
     {"--batch", "-model.obj", "b", "c"},
     usage_error,
     {},
     "batch-asked",
     "unknown option -model.obj (a name that begins with - goes after --)"},
    {"an_option_with_a_value_it_does_not_take",
     {"--z-up=yes"},
     usage_error,
     {},
     "",
     "unknown option --z-up=yes"},
    {"options_are_matched_in_case",
     {"--Scale", "2"},
     usage_error,
     {},
     "",
     "unknown option --Scale"},
    {"short_options_do_not_join",
     {"--batch", "-qh", "a", "b", "c"},
     usage_error,
     {},
     "batch-asked",
     "unknown option -qh"},
    {"keep_going_without_batch",
     {"--keep-going", "a", "b", "c"},
     usage_error,
     {},
     "",
     "--keep-going is for --batch runs"},
    {"quiet_without_batch", {"-q", "a.obj"}, usage_error, {}, "", "--quiet is for --batch runs"},
    {"scale_without_its_factor",
     {"--batch", "a.obj", "b.jpg", "c.wrl", "--scale"},
     usage_error,
     {},
     "batch-asked",
     "--scale needs a factor"},
    {"scale_takes_the_next_argument_even_an_option",
     {"--scale", "--z-up", "a.obj"},
     usage_error,
     {},
     "",
     "not '--z-up'"},
    {"a_negative_factor", {"--scale", "-2", "a.obj"}, usage_error, {}, "", "not '-2'"},
    {"a_factor_of_zero", {"--scale=0"}, usage_error, {}, "", "above 0"},
    {"an_empty_factor", {"--scale="}, usage_error, {}, "", "not ''"},
    {"a_decimal_comma", {"--scale", "2,54"}, usage_error, {}, "", "not '2,54'"},
    {"the_first_problem_is_told",
     {"--scale", "x", "--bogus"},
     usage_error,
     {},
     "",
     "--scale takes a factor above 0"},
    {"a_character_code_page_437_lacks",
     {"--batch", "\xE2\x82\xAC.obj", "b", "c"},
     usage_error,
     {},
     "batch-asked",
     "'\xE2\x82\xAC.obj' holds a character that code page 437, the program's character set, "
     "lacks"},
    {"a_window_name_code_page_437_lacks",
     {"/home/u/\xE2\x82\xAC.obj"},
     usage_error,
     {},
     "",
     "code page 437"},
    {"bytes_that_are_not_utf8",
     {"--batch", "a", "\xFF.jpg", "c"},
     usage_error,
     {},
     "batch-asked",
     "'\xFF.jpg' is not UTF-8 text"},
    {"an_enter_inside_a_name",
     {"--batch", "a\rb", "b", "c"},
     usage_error,
     {},
     "batch-asked",
     "control character"},
    {"a_tab_inside_a_name",
     {"--batch", "a", "b\t", "c"},
     usage_error,
     {},
     "batch-asked",
     "control character"},
    {"a_name_too_long_to_type",
     {"--batch", "a", long_name, "c"},
     usage_error,
     {},
     "batch-asked",
     "longer than 255"},
    {"a_window_name_too_long_to_type", {long_name}, usage_error, {}, "", "longer than 255"},
};

class command_line_test : public testing::TestWithParam<command_case> {};

// Help is given even when a problem stands before it: --scale 0 -h ends as help, though the factor
// is refused. Among problems, the first is the one told: --scale x --bogus complains of the
// factor.
TEST_P(command_line_test, reads_the_arguments) {
    const command_case& c = GetParam();
    std::vector<std::string_view> arguments(c.arguments.begin(), c.arguments.end());
    command_line_request request = parse_command_line(arguments);
    EXPECT_EQ(request.kind, c.kind);
    EXPECT_EQ(request.answers, c.answers);
    EXPECT_EQ(settings_of(request), c.settings);
    // An accepted run has to leave the problem empty; searching for an empty text would succeed in
    // any message. For errors a part is enough, which leaves the wording around it free.
    if (c.problem.empty())
        EXPECT_EQ(request.problem, "");
    else
        EXPECT_NE(request.problem.find(c.problem), std::string::npos) << request.problem;
}

// ValuesIn makes a test of each row, so a failing row is told by its label and does not stop the
// others.
INSTANTIATE_TEST_SUITE_P(rows, command_line_test, testing::ValuesIn(command_cases), case_label());

struct factor_case {
    const char* label;
    const char* text;
    bool valid;
    double value;
};

// The text may have a sign, digits with at most one decimal point before, between or after them,
// and an exponent with digits of its own; nothing else may stand around it. The number has to be
// above 0 and fit a normal single-precision value, about 1.1755e-38 to 3.4028e38. So 1.2e-38 is
// taken and 1.1e-38 refused, though a double holds both. 1e999 and 1e-999 lie outside even a
// double.
const factor_case factor_cases[] = {
    {"kicads_unit_from_millimetres", "0.393700787", true, 0.393700787},
    {"a_rounded_factor", "0.3937", true, 0.3937},
    {"a_whole_number", "1000", true, 1000},
    {"a_plus_sign", "+2.54", true, 2.54},
    {"an_exponent", "1e3", true, 1000},
    {"a_capital_exponent_with_its_sign", "2.5E-3", true, 0.0025},
    {"an_exponent_with_a_plus", "0.5e+1", true, 5},
    {"a_point_at_the_end", "2.", true, 2},
    {"a_point_at_the_start", ".5", true, 0.5},
    {"near_the_smallest_normal_single", "1.2e-38", true, 1.2e-38},
    {"near_the_largest_single", "3.4e38", true, 3.4e38},
    {"the_largest_single", "340282346638528859811704183484516925440", true, 3.4028234663852886e38},
    {"zero", "0", false, 0},
    {"zero_with_a_point", "0.0", false, 0},
    {"negative", "-1", false, 0},
    {"negative_zero", "-0", false, 0},
    {"below_normal_single", "1.1e-38", false, 0},
    {"beyond_single", "3.5e38", false, 0},
    {"beyond_double", "1e999", false, 0},
    {"below_double", "1e-999", false, 0},
    {"empty", "", false, 0},
    {"a_decimal_comma", "2,54", false, 0},
    {"two_points", "1.2.3", false, 0},
    {"a_lone_point", ".", false, 0},
    {"an_exponent_without_digits", "1e", false, 0},
    {"an_exponent_sign_without_digits", "1e+", false, 0},
    {"an_exponent_alone", "e5", false, 0},
    {"hexadecimal", "0x10", false, 0},
    {"infinity", "inf", false, 0},
    {"not_a_number", "nan", false, 0},
    {"a_blank_before", " 2", false, 0},
    {"a_blank_after", "2 ", false, 0},
    {"two_signs", "+-2", false, 0},
    {"a_unit_after", "2mm", false, 0},
};

class scale_factor_test : public testing::TestWithParam<factor_case> {};

TEST_P(scale_factor_test, reads_the_factor) {
    const factor_case& c = GetParam();
    // No row has 7 as its value, so finding it afterwards shows that the variable was left alone.
    double factor = 7;
    ASSERT_EQ(read_scale_factor(c.text, factor), c.valid);
    // Compared exactly, without a tolerance: the text has to be rounded to the same double as the
    // literal in the table.
    EXPECT_EQ(factor, c.valid ? c.value : 7); // a refused text leaves it as it was
}

INSTANTIATE_TEST_SUITE_P(rows, scale_factor_test, testing::ValuesIn(factor_cases), case_label());

TEST(command_line_texts, usage_names_every_form_and_option_and_version_a_number) {
    std::string usage = usage_text();
    // The pieces are searched one by one, so their order and the wording between them stay free.
    // The blanks around the lone -- keep it from being found inside --help or --batch.
    for (const char* form :
         {"quillform [OPTION]... [MODEL.obj [TEXTURE.jpg [SCENE.wrl]]]",
          "quillform --batch [OPTION]... MODEL.obj TEXTURE.jpg SCENE.wrl", "--help", "--version",
          "--scale FACTOR", "--z-up", "--no-textures", "--gather", "--batch", "--keep-going",
          "-q, --quiet", "  --  ", "3 when"})
        EXPECT_NE(usage.find(form), std::string::npos) << form;
    // It fits a terminal of 80 columns.
    std::istringstream lines(usage);
    // getline drops the line end, so 79 is the text alone, which leaves the last column free. size
    // counts bytes, so a character outside ASCII would count more than once.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    // regex_match takes the whole text, so nothing may come before the name, and the version has
    // to end with exactly one line end.
    EXPECT_TRUE(
        std::regex_match(version_text(), std::regex("quillform [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version_text();
}

TEST(command_line_texts, a_usage_error_is_one_line_that_points_to_help) {
    // The problem goes in unchanged between the program's name and the hint. The whole text is
    // compared, and it comes without a line end.
    EXPECT_EQ(usage_error_line("unknown option --bogus"),
              "quillform: unknown option --bogus (quillform --help shows the usage)");
}
} // namespace
