// The line editor as scripts: keys in, then the value assigned and the page row out;
// and random keys into every target type, checking after each key that the text
// is valid for the target and that the page shows the snapshot plus that text.
#include "runtime/screen/line_editor.h"
#include "tests/screen/screen_test_support.h"

#include <cmath>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {
using namespace std::string_literals;

// Keys as take_key returns them: a 0 byte and the next one make an extended key.
std::vector<std::string> split_keys(const std::string& keys) {
    std::vector<std::string> result;
    // The post-increment consumes the second byte of an extended key, so "a\0H" gives "a" and one
    // two-byte key. A 0 byte that ends the input has no partner and stays a one-byte key.
    for (size_t i = 0; i < keys.size(); ++i)
        result.push_back(keys[i] == 0 && i + 1 < keys.size() ? keys.substr(i++, 2)
                                                             : keys.substr(i, 1));
    return result;
}

// A key of split_keys as the queue holds it; text of any other length is no key.
bool press(line_editor& editor, const std::string& key) {
    if (key.size() == 2 && key[0] == 0)
        return editor_key(editor, {0, static_cast<uint8_t>(key[1])});
    if (key.size() != 1) return false;
    // A lone 0 byte arrives here as character 0 with scan 0, which the editor stores as text,
    // unlike an extended key, whose scan byte is set.
    return editor_key(editor, {static_cast<uint8_t>(key[0]), 0});
}

class line_editor_test : public page_test {
  protected:
    // Prints the prompt, then types `keys` up to Enter.
    void type(const std::vector<input_target>& targets, const std::string& keys) {
        // The prompt fills columns 1 and 2, so typed text starts on column 3, and the end columns
        // in the script tables count from there.
        print_text(literal("? "), false);
        editor_start(editor, targets);
        // Keys after the one that ends the line are never sent. A script without Enter simply runs
        // out, and the line is finished all the same.
        for (const std::string& key : split_keys(keys))
            if (press(editor, key)) break;
        // With false the cursor stays behind the text instead of moving to a new line, so the
        // scripts can check where typing left it.
        editor_finish(editor, false);
    }
    line_editor editor;
};

struct text_script {
    const char* label;
    std::string keys;
    std::string value;
    std::string row1, row2;
    // One-based position after the last key: the 9 characters of "model.obj" from column 3 leave
    // the cursor on column 12.
    int end_column, end_row;
};

// Each target takes one field, so with a single target a comma is refused unless it stands inside
// quotes. Tab counts from the length of the text and not from the screen column: at length 3 the
// cursor is on column 6, where a printed tab would give 3 blanks, but the editor inserts 5 to
// reach length 8.
const text_script text_scripts[] = {
    {"model_obj", "model.obj\r", "model.obj", "? model.obj", "", 12, 1},
    {"enter_at_once", "\r", "", "?", "", 3, 1},
    {"comma_refused", "a,b\r", "ab", "? ab", "", 5, 1},
    {"quoted_comma", "\"a,b.obj\"\r", "a,b.obj", "? \"a,b.obj\"", "", 12, 1},
    {"nothing_after_closing_quote", "\"a\"x,\"\r", "a", "? \"a\"", "", 6, 1},
    {"quote_inside_a_field", "my\"file\r", "my\"file", "? my\"file", "", 10, 1},
    {"blanks_kept", "  a b  \r", "  a b  ", "?   a b", "", 10, 1},
    {"tab_at_length_3_inserts_5_blanks", "abc\tZ\r", "abc     Z", "? abc     Z", "", 12, 1},
    {"tab_at_length_8_inserts_8_blanks", "abcdefgh\tZ\r", "abcdefgh        Z",
     "? abcdefgh        Z", "", 20, 1},
    {"extended_keys_ignored", "a\0H"s + "b\0K"s + "c\0;"s + "\r", "abc", "? abc", "", 6, 1},
    {"backspace", "abc\b\bd\r", "ad", "? ad", "", 5, 1},
    {"backspace_on_empty_text", "\b\ba\r", "a", "? a", "", 4, 1},
    {"control_bytes_ignored", "a\x1c\x0b\x0c\n"s + "\x1d\x1e\x1f"s + "b\r", "ab", "? ab", "", 5, 1},
    {"bell_not_stored", "a\x07"s + "b\r", "ab", "? ab", "", 5, 1},
    {"character_zero_is_a_character", "a\0"s, "a\0"s, "? a\0"s, "", 5, 1},
    // 78 characters after the prompt end on column 80 with the cursor held there.
    {"refused_key_on_a_held_line", repeat('a', 78) + ",z\r", repeat('a', 78) + "z",
     "? " + repeat('a', 78), "z", 2, 2},
    {"backspace_from_a_held_line", repeat('a', 78) + "\bz\r", repeat('a', 77) + "z",
     "? " + repeat('a', 77) + "z", "", 80, 1},
};

class text_script_test : public line_editor_test,
                         public testing::WithParamInterface<text_script> {};

TEST_P(text_script_test, value_and_rows) {
    const text_script& s = GetParam();
    // The old value makes the script with Enter alone meaningful: the variable must be overwritten
    // with an empty text, not merely left as it was.
    rt_string* name = string_assign(string_new(0, false), literal("previous"));
    type({{name, type_text}}, s.keys);
    EXPECT_EQ(view_of(name), s.value);
    EXPECT_EQ(row_text(*page, 1), s.row1);
    EXPECT_EQ(row_text(*page, 2), s.row2);
    EXPECT_EQ(page->cursor_column, s.end_column);
    EXPECT_EQ(page->cursor_row, s.end_row);
    string_release(name);
}

INSTANTIATE_TEST_SUITE_P(scripts, text_script_test, testing::ValuesIn(text_scripts), case_label());

struct number_script {
    const char* label;
    uint32_t type;
    std::string keys;
    // Compared exactly, so a value for a single is written as a float constant and carries the
    // same rounding as the stored number.
    long double value;
    std::string row1;
};

// A digit that would leave the range is refused while the earlier ones stand: 32767 fits in i16
// but 327677 does not. After a leading 0 no further digit is taken, so 007 stays 0. In a single
// the D of 1D5 is dropped and the 5 still accepted, giving 15, where a double reads 100000.
const number_script number_scripts[] = {
    {"i16_32767_then_a_digit_refused", i16, "327677\r", 32767, "? 32767"},
    {"i16_minus_32768", i16, "-32768\r", -32768, "? -32768"},
    {"i16_007_stops_at_0", i16, "007\r", 0, "? 0"},
    {"i16_hex_raw_bits", i16, "&HFFFF\r", -1, "? &HFFFF"},
    {"single_ninth_digit_refused", sgl, "1.23456789\r", 1.2345678f, "? 1.2345678"},
    {"single_refuses_d", sgl, "1D5\r", 15, "? 15"},
    {"double_takes_d", dbl, "1D5\r", 1e5, "? 1D5"},
    {"tab_blanks_refused_in_a_number", i16, "1\t2\r", 12, "? 12"},
    {"enter_at_once_gives_0", dbl, "\r", 0, "?"},
};

class number_script_test : public line_editor_test,
                           public testing::WithParamInterface<number_script> {};

TEST_P(number_script_test, value_and_row) {
    const number_script& s = GetParam();
    // The nonzero bytes show that Enter alone really stores 0. Sixteen aligned bytes have room for
    // the widest type in the tables.
    alignas(16) unsigned char variable[16] = {0x7F, 0x7F, 0x7F, 0x7F};
    type({{variable, s.type}}, s.keys);
    EXPECT_EQ(stored_number(s.type, variable), s.value);
    EXPECT_EQ(row_text(*page, 1), s.row1);
}

INSTANTIATE_TEST_SUITE_P(scripts, number_script_test, testing::ValuesIn(number_scripts),
                         case_label());

TEST_F(line_editor_test, a_number_then_a_text_target) {
    int16_t count = 5;
    rt_string* name = string_new(0, false);
    // The first comma closes the number and moves on to the text target. The second is refused
    // because no third target is left, so it appears neither in the value nor on the page.
    type({{&count, i16}, {name, type_text}}, "12,abc,\r");
    EXPECT_EQ(count, 12);
    EXPECT_EQ(view_of(name), "abc");
    EXPECT_EQ(row_text(*page, 1), "? 12,abc");
    string_release(name);
}

TEST_F(line_editor_test, the_256th_character_is_ignored_and_backspace_still_works) {
    rt_string* name = string_new(0, false);
    // The 256th x must leave no trace: Backspace then removes the 255th, and y brings the text
    // back to 255 characters. Had the ignored key been counted, Backspace would have removed that
    // one and left no room for y.
    type({{name, type_text}}, repeat('x', 256) + "\by\r");
    EXPECT_EQ(view_of(name), repeat('x', 254) + "y");
    // "? " and 255 characters: 78 on row 1, 80 on rows 2 and 3, 17 on row 4.
    EXPECT_EQ(row_text(*page, 3), repeat('x', 80));
    EXPECT_EQ(row_text(*page, 4), repeat('x', 16) + "y");
    EXPECT_EQ(page->cursor_column, 18);
    string_release(name);
}

TEST_F(line_editor_test, finishing_ends_the_line_and_restores_the_cursor) {
    rt_string* name = string_new(0, false);
    print_text(literal("? "), false);
    editor_start(editor, {{name, type_text}});
    EXPECT_TRUE(page->cursor_visible);
    press(editor, "a");
    // With true the line is ended as well, which puts the cursor on column 1 of row 2.
    editor_finish(editor, true);
    EXPECT_FALSE(page->cursor_visible);
    EXPECT_EQ(page->cursor_column, 1);
    EXPECT_EQ(page->cursor_row, 2);
    // Both references must stop resolving to a page, which shows that finishing gives back the two
    // duplicates the editor worked with.
    EXPECT_EQ(page_from_reference(editor.snapshot), nullptr);
    EXPECT_EQ(page_from_reference(editor.work_page), nullptr);
    string_release(name);
}

// ---- random keys

struct random_target {
    const char* label;
    uint32_t type;
    int32_t fixed_length; // text only; 0 = variable length
    const char* alphabet; // the characters typed most often
};

// The alphabets include characters the target must refuse, such as the minus sign for u64, D for
// single and a second comma-separated field for text, so refusals happen often and not just by
// chance.
const random_target random_targets[] = {
    {"text", type_text, 0, "ab ,\"x.-"},       {"fixed_text", type_text, 40, "ab ,\"x"},
    {"i16", i16, 0, "0123456789-&HhOoFf"},     {"u64", u64, 0, "0123456789-&HhOoFf"},
    {"single", sgl, 0, "0123456789-.EeDd&H"},  {"double", dbl, 0, "0123456789-.EeDd+"},
    {"extended", ext, 0, "0123456789-.EeDd+"},
};

// Keys of every kind: the target's alphabet, control bytes, extended keys, other
// bytes and bursts of Backspace. Never Enter, nor the bell (a quarter second each).
std::vector<std::string> random_keys(std::mt19937& rng, const char* alphabet) {
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int kind = pick(100);
    // Of 100 draws, 65 come from the alphabet, 10 are control bytes, 7 extended keys, 8 arbitrary
    // bytes and 10 bursts of Backspace.
    if (kind < 65) return {std::string(1, alphabet[pick(static_cast<int>(strlen(alphabet)))])};
    // The literal starts with a 0 byte, so its length can't come from strlen; 9 is the number of
    // bytes listed and must follow any change to them.
    if (kind < 75) return {std::string(1, "\0\t\n\x0b\x0c\x1c\x1d\x1e\x1f"[pick(9)])};
    if (kind < 82) return {"\0"s + static_cast<char>(1 + pick(255))};
    if (kind < 90) {
        char c = static_cast<char>(1 + pick(255));
        // Bytes 7 and 13 are replaced here because this range would otherwise produce the bell and
        // Enter, and Enter would end the line in the middle of the run.
        return {std::string(1, c == 7 || c == 13 ? 'q' : c)};
    }
    return std::vector<std::string>(static_cast<size_t>(1 + pick(12)), "\b");
}

// The field a single-target text gives: a quoted field loses its quotes.
std::string field_of(const std::string& text) {
    if (text.empty() || text[0] != '"') return text;
    size_t closing = text.find('"', 1);
    // The closing quote may not have been typed yet. For "ab" with both quotes it is found at
    // index 3 and 2 characters are taken; with only the opening quote, everything after it is the
    // field.
    return text.substr(1, closing == std::string::npos ? std::string::npos : closing - 1);
}

// What a valid text is for each target, written independently of the editor: one
// field, quoted or not, then the syntax of the target's type.
bool valid_text(const random_target& t, const std::string& text) {
    // Texts are checked after every key, so unfinished ones must match too: an open quote here,
    // and a lone minus, "&H" or "1E-" in the patterns below. Nothing may follow a closing quote,
    // while a quote inside an unquoted field is ordinary.
    static const std::regex one_field(R"(("[^"]*"?|[^",][^,]*)?)");
    static const std::regex integer(R"(-?(0|[1-9][0-9]*)?|&([Hh][0-9A-Fa-f]*|[Oo][0-7]*)?)");
    static const std::regex natural(R"((0|[1-9][0-9]*)?|&([Hh][0-9A-Fa-f]*|[Oo][0-7]*)?)");
    static const std::regex single(R"(-?(0|[1-9][0-9]*)?(\.[0-9]*)?([Ee][-+]?(0|[1-9][0-9]*)?)?)");
    static const std::regex wider(R"(-?(0|[1-9][0-9]*)?(\.[0-9]*)?([EeDd][-+]?(0|[1-9][0-9]*)?)?)");
    static const std::regex radix(R"(&([Hh][0-9A-Fa-f]*|[Oo][0-7]*)?)");
    if (!std::regex_match(text, one_field)) return false;
    // The number syntax applies to the field without its quotes, so a quoted 12 is as valid for a
    // number as a plain one. The patterns check form only; ranges show up when the stored value is
    // compared.
    std::string field = field_of(text);
    if (t.type & type_text) return true;
    if (!(t.type & type_floating))
        return std::regex_match(field, (t.type & type_unsigned) ? natural : integer);
    return std::regex_match(field, (t.type & type_width) == 32 ? single : wider) ||
           std::regex_match(field, radix);
}

// The value a valid field gives the target, by the C library's conversions.
long double expected_number(const random_target& t, std::string field) {
    uint32_t bits = t.type & type_width;
    if (!field.empty() && field[0] == '&') {
        // "&" and "&H" have no digits yet and count as 0.
        if (field.size() < 3) return 0;
        int radix = (field[1] | 0x20) == 'h' ? 16 : 8;
        uint64_t raw = std::strtoull(field.c_str() + 2, nullptr, radix);
        if (t.type & type_floating)
            return bits == 32 ? static_cast<float>(raw) : static_cast<double>(raw);
        // Hex and octal digits give raw bits, so for i16 the value 65535 of &HFFFF is
        // reinterpreted as -1.
        return t.type == i16 ? static_cast<int16_t>(raw) : static_cast<long double>(raw);
    }
    // The C conversions don't know D as an exponent letter, so 1D5 is read as 1E5. This must come
    // after the branch for "&", where D is a digit: &HD would otherwise become &HE.
    for (char& c : field)
        if ((c | 0x20) == 'd') c = 'E';
    // Each width has its own conversion, so the expected value is rounded once. An unfinished
    // exponent is ignored, as in "1E-", which gives 1, and a field without digits gives 0.
    if (t.type & type_floating)
        return bits == 32   ? std::strtof(field.c_str(), nullptr)
               : bits == 64 ? std::strtod(field.c_str(), nullptr)
                            : std::strtold(field.c_str(), nullptr);
    if (t.type & type_unsigned) return std::strtoull(field.c_str(), nullptr, 10);
    // The result isn't narrowed to i16, so a number accepted beyond its range would differ from
    // the stored one and fail the comparison.
    return std::strtoll(field.c_str(), nullptr, 10);
}

class random_key_test : public line_editor_test, public testing::WithParamInterface<random_target> {
  protected:
    // The page as it must look: the snapshot with the text printed from the start.
    void expect_page_shows(const std::string& text, int32_t snapshot, int32_t reference) {
        copy_page(snapshot, reference);
        select_write_page(reference);
        text_page& r = *write_page();
        // Column, row and held state together fix where printing starts. The whole text is then
        // printed in one go, and the editor's key-by-key drawing must give the same page.
        move_cursor(r, editor.start_column, editor.start_row);
        r.holding_cursor = editor.start_holding;
        print_text(literal(text), false);
        // The test's own page is selected again before the first assertion, because a failing one
        // leaves this function at once.
        select_write_page(handle);
        ASSERT_EQ(std::memcmp(r.cells, page->cells, 80 * 25 * 2), 0) << "text «" << text << "»";
        ASSERT_EQ(r.cursor_column, page->cursor_column) << text;
        ASSERT_EQ(r.cursor_row, page->cursor_row) << text;
        ASSERT_EQ(r.holding_cursor, page->holding_cursor) << text;
    }
};

TEST_P(random_key_test, ten_thousand_keys_keep_text_and_page_consistent) {
    const random_target& t = GetParam();
    // A fixed seed makes the key sequence the same on every run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    char fixed_memory[40];
    // The fixed text lives in fixed_memory, whose 40 bytes must cover the fixed_length given in
    // the table. The string is made for number targets too, so the release at the end needs no
    // condition.
    rt_string* text = t.fixed_length ? string_over_memory(fixed_memory, t.fixed_length, false)
                                     : string_new(0, false);
    alignas(16) unsigned char number[16] = {};
    void* variable = (t.type & type_text) ? static_cast<void*>(text) : number;
    // Start low on the page, so long lines scroll it.
    letter_rows(*page);
    move_cursor(*page, 1, 23);
    print_text(literal("? "), false);
    // Both copies are made after the prompt and before the editor draws anything. The snapshot
    // stays as it is, while the reference is rebuilt for each comparison.
    int32_t snapshot = duplicate_page(handle), reference = duplicate_page(handle);
    editor_start(editor, {{variable, t.type}});
    for (int pressed = 0; pressed < 10000;) {
        for (const std::string& key : random_keys(rng, t.alphabet)) {
            ++pressed;
            ASSERT_FALSE(press(editor, key));
            const std::string& typed = editor.accepted_text;
            // The two texts must agree after every key, so a refused key leaves nothing behind in
            // either of them.
            ASSERT_EQ(typed, editor.typed_text);
            ASSERT_LE(typed.size(), max_input_length);
            ASSERT_TRUE(valid_text(t, typed)) << "«" << typed << "»";
            if (t.type & type_text) {
                std::string value = field_of(typed);
                if (t.fixed_length) {
                    ASSERT_LE(value.size(), static_cast<size_t>(t.fixed_length));
                    // A fixed-length variable is filled up with blanks: "ab" is expected as those
                    // two characters and 38 blanks.
                    value.resize(static_cast<size_t>(t.fixed_length), ' ');
                }
                ASSERT_EQ(view_of(text), value);
            } else {
                long double value = stored_number(t.type, number);
                // The extended type has no size limits; the others stay finite.
                if (t.type != ext) {
                    ASSERT_TRUE(std::isfinite(value)) << typed;
                }
                ASSERT_EQ(value, expected_number(t, field_of(typed))) << "«" << typed << "»";
            }
            expect_page_shows(typed, snapshot, reference);
        }
    }
    editor_finish(editor, true);
    free_page(snapshot);
    free_page(reference);
    string_release(text);
}

INSTANTIATE_TEST_SUITE_P(targets, random_key_test, testing::ValuesIn(random_targets), case_label());
} // namespace
