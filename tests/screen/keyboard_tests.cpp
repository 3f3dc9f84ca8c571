// Keyboard events without a window: the translation table, the host's neutral key
// events, held keys, Break, Pause, Insert, the lock keys and the key queue, driven
// through the same entry points the callbacks and the update thread use.
#include "runtime/core/flags.h"
#include "runtime/core/host_keys.h"
#include "runtime/screen/key_queue.h"
#include "runtime/screen/key_table.h"
#include "runtime/screen/keyboard.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {
using namespace key_code;
using entry = std::optional<std::pair<int, int>>; // (character, scan)

enum modifier_bits { none = 0, shift = 1, ctrl = 2, alt = 4 };

std::vector<std::string> take_all_keys() {
    std::vector<std::string> keys;
    // Each key is copied into a std::string before the cleanup at the end, which gives back the
    // temporary strings that take_key returned.
    int32_t mark = temp_mark();
    // An empty string means that no key waits. The length decides, not the content, since a key
    // may be a single 0 byte.
    for (rt_string* key = take_key(); key->length > 0; key = take_key())
        keys.emplace_back(view_of(key));
    temp_cleanup(mark, 0);
    return keys;
}

std::string bytes(std::initializer_list<int> values) {
    std::string text;
    // Appending one at a time keeps 0 bytes, which would end a string built from a literal.
    for (int value : values) text += static_cast<char>(value);
    return text;
}

class keyboard_test : public testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Queue, held keys and request flags belong to the process, not to the fixture, so they are
    // cleared before and after each test, and by the tests themselves between table rows.
    static void reset() {
        take_all_keys();
        for (int32_t code : held_keys_in_order()) key_up(code);
        keyboard_initial_state_from(host_key_states{});
        pause_requested.store(0);
        check_requested.store(0);
        end_requested.store(0);
    }

    // Holds the modifier keys named by `bits` (left ones), as the host reports them.
    static void hold_modifiers(int bits) {
        if (bits & shift) key_down(left_shift);
        if (bits & ctrl) key_down(left_ctrl);
        if (bits & alt) key_down(left_alt);
    }
};

struct translation_case {
    const char* label;
    int32_t code;
    int modifiers;
    // nullopt means that the press gives no key at all, which differs from the pair (0, 0) that
    // character 0 gives.
    entry expected;
};

TEST(key_table_test, key_presses_translate_by_the_pc_conventions) {
    // A pair with character 0 is an extended key known by its scan code. Some runs are
    // consecutive: F1-F10 with Alt start at 0x68, so F10 is 0x68 + 9 = 0x71, and the digit row
    // with Alt starts at 0x78 for 1, so the twelfth key, =, is 0x83. Ctrl turns a letter into its
    // number in the alphabet, and Alt wins when both are held.
    const translation_case cases[] = {
        {"a", 'a', none, {{97, 0x1E}}},
        {"b", 'b', none, {{98, 0x30}}},
        {"c", 'c', none, {{99, 0x2E}}},
        {"Enter", 13, none, {{13, 0x1C}}},
        {"Up", 0x4800, none, {{0, 0x48}}},
        {"Delete", 0x5300, none, {{0, 0x53}}},
        {"Ctrl+A", 'a', ctrl, {{1, 0x1E}}},
        {"Ctrl+Shift+A", 'A', ctrl | shift, {{1, 0x1E}}},
        {"Alt+A", 'a', alt, {{0, 0x1E}}},
        {"Ctrl+Alt+A: Alt wins", 'a', ctrl | alt, {{0, 0x1E}}},
        {"Shift+Tab", 9, shift, {{0, 0x0F}}},
        {"Ctrl+Tab", 9, ctrl, {{0, 0x94}}},
        {"Alt+Tab gives nothing", 9, alt, std::nullopt},
        {"Ctrl+Enter", 13, ctrl, {{10, 0x1C}}},
        {"Alt+Enter gives nothing", 13, alt, std::nullopt},
        {"F1", 0x3B00, none, {{0, 0x3B}}},
        {"Shift+F1", 0x3B00, shift, {{0, 0x54}}},
        {"Ctrl+F1", 0x3B00, ctrl, {{0, 0x5E}}},
        {"Alt+F1", 0x3B00, alt, {{0, 0x68}}},
        {"Alt+F10", 0x4400, alt, {{0, 0x71}}},
        {"Ctrl+F11", 0x8500, ctrl, {{0, 0x89}}},
        {"Alt+F12", 0x8600, alt, {{0, 0x8C}}},
        {"Alt+1", '1', alt, {{0, 0x78}}},
        {"Alt+= ends the digit row", '=', alt, {{0, 0x83}}},
        {"Alt+! is Alt on the 1 key", '!', alt | shift, {{0, 0x78}}},
        {"! shares the scan code of 1", '!', shift, {{'!', 0x02}}},
        {"Ctrl+2 is NUL as an extended key", '2', ctrl, {{0, 0x03}}},
        {"Ctrl+^", '^', ctrl | shift, {{0x1E, 0x07}}},
        {"Ctrl+{", '{', ctrl | shift, {{0x1B, 0x1A}}},
        {"Ctrl+backslash", '\\', ctrl, {{0x1C, 0x2B}}},
        {"Ctrl+_", '_', ctrl | shift, {{0x1F, 0x0C}}},
        {"Ctrl+. gives nothing", '.', ctrl, std::nullopt},
        {"backquote", '`', none, {{'`', 0x29}}},
        {"slash", '/', none, {{'/', 0x35}}},
        {"Ctrl+Backspace", 8, ctrl, {{0x7F, 0x0E}}},
        {"Alt+Backspace", 8, alt, {{0, 0x0E}}},
        {"Alt+Escape", 27, alt, {{27, 0x01}}},
        {"Alt+Space", ' ', alt, {{' ', 0x39}}},
        {"Ctrl+Home", 0x4700, ctrl, {{0, 0x77}}},
        {"Alt+Down", 0x5000, alt, {{0, 0xA0}}},
        {"Shift+Insert", 0x5200, shift, {{0, 0x52}}},
        {"a character without a key, any modifier", 0x82, alt, {{0x82, 0}}},
        {"character 0", 0, ctrl, {{0, 0}}},
        {"an extended key without a row", 0x7700, alt, {{0, 0x77}}},
        {"beyond the extended keys", 0x10000, none, std::nullopt},
        {"negative", -1, none, std::nullopt},
    };
    for (const translation_case& c : cases) {
        std::optional<key_entry> got =
            translate_key(c.code, c.modifiers & shift, c.modifiers & ctrl, c.modifiers & alt);
        entry as_pair;
        if (got) as_pair = std::pair<int, int>(got->character, got->scan);
        EXPECT_EQ(as_pair, c.expected) << c.label;
    }
}

TEST(key_table_test, rows_with_entries_are_the_keys_of_the_pc_keyboard) {
    // 94 printable characters, Backspace, Tab, Enter, Escape, Space, F1-F12 and the
    // ten cursor and editing keys; each row stands for the code that selects it.
    int rows_with_entries = 0;
    for (int index = 0; index < key_table_rows; ++index) {
        const key_row& row = key_table_row(index);
        if (row.scan == 0) continue;
        ++rows_with_entries;
        // Characters are indexed by themselves and extended keys by 256 plus their high byte: Up,
        // 0x4800, is row 256 + 72 = 328.
        int selected = row.key < 256 ? row.key : 256 + row.key / 256;
        EXPECT_EQ(selected, index) << "row " << index;
    }
    EXPECT_EQ(rows_with_entries, 94 + 5 + 12 + 10);
    // The first index past either end must give an empty row instead of reading outside the table.
    EXPECT_EQ(key_table_row(key_table_rows).scan, 0);
    EXPECT_EQ(key_table_row(-1).scan, 0);
}

TEST_F(keyboard_test, presses_reach_take_key_as_one_or_two_bytes) {
    // The casts give the list a single type, int32_t. The last code, 0, is character 0 without a
    // scan code and comes out as one 0 byte, while an extended key comes out as 0 and its scan
    // code, 72 for Up.
    for (int32_t code : {int32_t{'a'}, int32_t{'b'}, int32_t{'c'}, 13, 0x4800, 0x5300, 0}) {
        key_down(code);
        key_up(code);
    }
    EXPECT_EQ(take_all_keys(), (std::vector<std::string>{"a", "b", "c", "\r", bytes({0, 72}),
                                                         bytes({0, 83}), bytes({0})}));
    EXPECT_TRUE(held_keys_in_order().empty());
}

TEST_F(keyboard_test, sixteenth_waiting_key_is_lost) {
    // Sixteen different keys go down and none is taken between them. The queue keeps the first 15,
    // a to o, and drops the newcomer p rather than the oldest key.
    for (char c : std::string("abcdefghijklmnop")) key_down(c);
    EXPECT_EQ(key_queue_length(), 15);
    std::vector<std::string> keys = take_all_keys();
    ASSERT_EQ(keys.size(), 15u);
    EXPECT_EQ(keys.front(), "a");
    EXPECT_EQ(keys.back(), "o");
}

struct host_key_case {
    const char* label;
    special_key special; // special_key::unknown with `character`
    int character;
    int modifiers; // key_modifier bits
    std::vector<int32_t> held;
};

TEST_F(keyboard_test, host_keys_become_key_codes) {
    using enum special_key;
    const int k_ctrl = key_modifier::ctrl, k_shift = key_modifier::shift;
    // Ctrl with a letter arrives as a control character and must be turned back: 1 becomes a (1 +
    // 96 = 97), or A (1 + 64 = 65) with Shift. Characters above 127 arrive as Latin-1 and become
    // code page 437, so 0xE9 is held as 0x82. The left and right modifiers exist in both
    // special_key and key_code, so those rows name the scope.
    const host_key_case cases[] = {
        {"a", unknown, 'a', 0, {'a'}},
        {"Ctrl+A arrives as 1", unknown, 1, k_ctrl, {'a'}},
        {"Ctrl+Shift+A arrives as 1", unknown, 1, k_ctrl | k_shift, {'A'}},
        {"Ctrl+Enter arriving as 10", unknown, 10, k_ctrl, {13}},
        {"10 without Ctrl stays", unknown, 10, 0, {10}},
        {"127 is Delete", unknown, 127, 0, {delete_key}},
        {"e acute", unknown, 0xE9, 0, {0x82}},
        {"u umlaut", unknown, 0xFC, 0, {0x81}},
        {"pound sign", unknown, 0xA3, 0, {0x9C}},
        {"no-break space", unknown, 0xA0, 0, {0xFF}},
        {"multiplication sign: not in code page 437", unknown, 0xD7, 0, {}},
        {"C1 control: not in code page 437", unknown, 0x85, 0, {}},
        {"F1", f1, 0, 0, {0x3B00}},
        {"F10", f10, 0, 0, {0x4400}},
        {"F11", f11, 0, 0, {0x8500}},
        {"F12", f12, 0, 0, {0x8600}},
        {"Left", left, 0, 0, {0x4B00}},
        {"Up", up, 0, 0, {0x4800}},
        {"Right", right, 0, 0, {0x4D00}},
        {"Down", down, 0, 0, {0x5000}},
        {"Page Up", page_up, 0, 0, {0x4900}},
        {"Page Down", page_down, 0, 0, {0x5100}},
        {"Home", home, 0, 0, {0x4700}},
        {"End", end, 0, 0, {0x4F00}},
        {"Insert", insert, 0, 0, {insert_key, insert_on}},
        {"keypad Delete", keypad_delete, 0, 0, {delete_key}},
        {"left Shift", special_key::left_shift, 0, 0, {key_code::left_shift}},
        {"right Shift", special_key::right_shift, 0, 0, {key_code::right_shift}},
        {"left Ctrl", special_key::left_ctrl, 0, 0, {key_code::left_ctrl}},
        {"right Ctrl", special_key::right_ctrl, 0, 0, {key_code::right_ctrl}},
        {"left Alt", special_key::left_alt, 0, 0, {key_code::left_alt}},
        {"right Alt", special_key::right_alt, 0, 0, {key_code::right_alt}},
    };
    for (const host_key_case& c : cases) {
        if (c.special != unknown)
            special_key_event(c.special, c.modifiers, true);
        else
            character_key_event(static_cast<unsigned char>(c.character), c.modifiers, true);
        // Held codes are compared instead of queued keys, because they show the key code before
        // modifiers translate it, and modifiers queue no key of their own.
        EXPECT_EQ(held_keys_in_order(), c.held) << c.label;
        reset();
    }
    // Num Lock (polled instead), keypad 5 without Num Lock, Super: no meaning here.
    special_key_event(unknown, 0, true);
    EXPECT_TRUE(held_keys_in_order().empty());
}

TEST_F(keyboard_test, typed_latin1_shows_as_code_page_437) {
    // 0xD7 has no place in code page 437 and is dropped, so three events leave two keys.
    for (unsigned char c : {0xE9, 0xD7, 0xFC}) character_key_event(c, 0, true);
    EXPECT_EQ(take_all_keys(), (std::vector<std::string>{bytes({0x82}), bytes({0x81})}));
}

TEST_F(keyboard_test, release_lets_go_of_what_the_press_held) {
    character_key_event(1, key_modifier::ctrl, true);
    character_key_event(0xE9, 0, true);
    // The releases carry the host's values, 0xE9 and 1, while 0x82 and a are held. Both must be
    // converted as the presses were, or the keys would stay down.
    character_key_event(0xE9, 0, false);
    character_key_event(1, key_modifier::ctrl, false);
    EXPECT_TRUE(held_keys_in_order().empty());
}

TEST_F(keyboard_test, a_modifier_let_go_elsewhere_is_forgotten_at_the_next_key) {
    special_key_event(special_key::left_alt, 0, true); // left Alt down, then the focus moves away
    character_key_event('a', key_modifier::alt, true);
    special_key_event(special_key::left_ctrl, key_modifier::alt,
                      true); // a modifier's own event: no check
    EXPECT_TRUE(key_is_held(left_alt));
    // The host now reports Ctrl alone, so Alt must be let go before the key is translated. If it
    // were still held, Alt would win over Ctrl and the key would be 0 and 0x1E instead of 1.
    character_key_event('a', key_modifier::ctrl, true); // back, Alt up, Ctrl down
    EXPECT_FALSE(key_is_held(left_alt));
    character_key_event('b', 0, true);
    EXPECT_FALSE(key_is_held(left_ctrl));
    EXPECT_EQ(take_all_keys(),
              (std::vector<std::string>{bytes({0, 0x1E}), bytes({1}), bytes({'b'})}));
}

TEST_F(keyboard_test, break_ends_the_program) {
    struct {
        const char* label;
        int modifiers;
        int32_t code;
        bool ends;
    } cases[] = {
        {"Break", none, break_key, true},
        {"Ctrl+Scroll Lock", ctrl, scroll_lock, true},
        {"Scroll Lock alone", none, scroll_lock, false},
        {"Ctrl+Pause is not Break by itself", ctrl, pause_key, false},
    };
    for (const auto& c : cases) {
        hold_modifiers(c.modifiers);
        key_down(c.code);
        EXPECT_EQ(end_requested.load() != 0, c.ends) << c.label;
        // Whether or not the program ends, the key itself leaves nothing in the queue.
        EXPECT_EQ(key_queue_length(), 0) << c.label;
        reset();
    }
}

TEST_F(keyboard_test, pause_holds_until_the_next_press_which_is_not_queued) {
    key_down(pause_key);
    EXPECT_EQ(pause_requested.load(), 1);
    // The program stops at a statement check, so the pause also has to request one.
    EXPECT_EQ(check_requested.load(), 1);
    key_up(pause_key);
    EXPECT_EQ(pause_requested.load(), 1) << "a release does not resume";
    key_down('x');
    EXPECT_EQ(pause_requested.load(), 0);
    key_down('y');
    EXPECT_EQ(take_all_keys(), std::vector<std::string>{"y"});
}

TEST_F(keyboard_test, ctrl_with_num_lock_is_pause) {
    key_down(left_ctrl);
    // Num Lock is reported as a state, not as a key press. Its change to on while Ctrl is held
    // counts as Pause, and the lock is still recorded.
    apply_lock_states({.num_lock = true});
    EXPECT_EQ(pause_requested.load(), 1);
    EXPECT_TRUE(key_is_held(num_lock));
}

TEST_F(keyboard_test, insert_toggles_its_state_once_per_plain_press) {
    key_down(insert_key);
    EXPECT_TRUE(key_is_held(insert_on));
    key_down(insert_key); // held down: the repeat does not toggle
    EXPECT_TRUE(key_is_held(insert_on));
    key_up(insert_key);
    key_down(left_shift);
    key_down(insert_key);
    EXPECT_TRUE(key_is_held(insert_on)) << "Shift+Insert";
    key_up(insert_key);
    key_up(left_shift);
    // The second plain press turns the state off. The four keys are the first press, its repeat,
    // Shift+Insert and this one; just the first and the last toggle.
    key_down(insert_key);
    EXPECT_FALSE(key_is_held(insert_on));
    EXPECT_EQ(take_all_keys().size(), 4u) << "every press is still a key";
}

TEST_F(keyboard_test, initial_state_follows_the_start_up_order) {
    host_key_states all_on{true, true, true, true, true, true, true, true, true, true};
    keyboard_initial_state_from(all_on);
    EXPECT_EQ(held_keys_in_order(),
              (std::vector<int32_t>{scroll_lock_on, scroll_lock, left_shift, right_shift, left_ctrl,
                                    right_ctrl, left_alt, right_alt, caps_lock, num_lock}));
    reset();
    keyboard_initial_state_from({.caps_lock = true});
    EXPECT_EQ(held_keys_in_order(), std::vector<int32_t>{caps_lock});
}

TEST_F(keyboard_test, caps_and_num_lock_follow_the_host) {
    apply_lock_states({.caps_lock = true, .num_lock = true});
    EXPECT_EQ(held_keys_in_order(), (std::vector<int32_t>{caps_lock, num_lock}));
    // Each call gives the full state, not a change: caps_lock is left out, so it is off and Caps
    // Lock is let go.
    apply_lock_states({.num_lock = true});
    EXPECT_EQ(held_keys_in_order(), std::vector<int32_t>{num_lock});
    EXPECT_EQ(key_queue_length(), 0);
}

TEST_F(keyboard_test, scroll_lock_follows_its_key_not_the_host) {
    const int keycode = 78;
    recovered_key_event(keycode, scroll_lock, true);
    // A repeat without a release between must not toggle again, or the state would be off at the
    // check below.
    recovered_key_event(keycode, scroll_lock, true); // repeat while held
    recovered_key_event(keycode, scroll_lock, false);
    // The host's view is contrary to the key's here and again further down, and both times the
    // state set by the key must stand.
    apply_lock_states({.scroll_lock = false});
    EXPECT_TRUE(key_is_held(scroll_lock_on));
    recovered_key_event(keycode, scroll_lock, true);
    recovered_key_event(keycode, scroll_lock, false);
    apply_lock_states({.scroll_lock = true});
    EXPECT_FALSE(key_is_held(scroll_lock_on));
    EXPECT_TRUE(held_keys_in_order().empty());
}

TEST_F(keyboard_test, recovered_release_reports_what_its_press_reported) {
    const int pause_keycode = 127, tab_keycode = 23;
    key_down(left_ctrl);
    recovered_key_event(pause_keycode, break_key, true);
    EXPECT_EQ(end_requested.load(), 1);
    key_up(left_ctrl);
    // The release is matched by its keycode, not by the code it brings. The press was held as
    // break_key, so that is let go, and pause_key must not start a pause.
    recovered_key_event(pause_keycode, pause_key, false); // Ctrl went up first
    EXPECT_FALSE(key_is_held(break_key));
    EXPECT_EQ(pause_requested.load(), 0);

    key_down(left_shift);
    recovered_key_event(tab_keycode, 9, true);
    key_up(left_shift);
    recovered_key_event(tab_keycode, 0, false); // plain Tab now, which the toolkit reports
    EXPECT_EQ(held_keys_in_order(), std::vector<int32_t>{});
    // A press with code 0 must be ignored. Passed on as a key it would queue a 0 byte, since
    // character 0 is a key too, and the queue would hold more than Shift+Tab.
    recovered_key_event(tab_keycode, 0, true); // nothing to recover
    EXPECT_EQ(take_all_keys(), std::vector<std::string>{bytes({0, 0x0F})});
}
} // namespace
