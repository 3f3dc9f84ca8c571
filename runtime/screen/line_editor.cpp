// The line editor: echo, the checks after every key, the redraw that takes a
// refused key back, Backspace, Tab and the length limit.
#include "runtime/screen/line_editor.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_error.h"
#include "runtime/screen/text_page.h"
#include "runtime/strings/rt_string.h"

namespace {
// Checks the last field of typed_text against its target, assigning it when valid.
// Earlier fields were checked and assigned when they were the last one.
bool typed_text_passes(const line_editor& editor) {
    std::string field;
    int32_t index = split_last_field(editor.typed_text, static_cast<int32_t>(editor.targets.size()),
                                     editor.whole_line, field);
    return index >= 0 && accept_field(field, editor.targets[static_cast<size_t>(index)]);
}

// Rebuilds the line: the snapshot, then typed_text printed from the start position
// on the work page, which is then copied onto the page being typed on.
void redraw(line_editor& editor) {
    copy_page(editor.snapshot, editor.work_page);
    select_write_page(editor.work_page);
    text_page& work = *write_page();
    move_cursor(work, editor.start_column, editor.start_row);
    work.holding_cursor = editor.start_holding;
    for (char c : editor.typed_text) print_character(static_cast<uint8_t>(c));
    select_write_page(editor.home_page);
    copy_page(editor.work_page, editor.home_page);
    text_page& home = *write_page();
    move_cursor(home, work.cursor_column, work.cursor_row);
    // The held cursor goes with the position: a line that ends on the last column
    // holds it, and the next key must not start a line of its own (or overwrite the
    // last character) because of a hold that belonged to the text taken back.
    home.holding_cursor = work.holding_cursor;
}

// Takes back the last byte of typed_text for as long as the text is refused.
void settle(line_editor& editor) {
    while (!typed_text_passes(editor)) {
        if (editor.typed_text.empty()) return;
        editor.typed_text.pop_back();
        redraw(editor);
    }
    editor.accepted_text = editor.typed_text;
}

void type_byte(line_editor& editor, uint8_t byte) {
    if (editor.accepted_text.size() >= max_input_length) return;
    editor.accepted_text += static_cast<char>(byte);
    print_character(byte);
    editor.typed_text = editor.accepted_text;
    settle(editor);
}
} // namespace

void editor_start(line_editor& editor, const std::vector<input_target>& targets) {
    editor.targets = targets;
    uint32_t first = targets.empty() ? 0 : targets[0].type_word;
    editor.whole_line = (first & type_text) && (first & type_whole_line);
    editor.home_page = current_write_page();
    editor.snapshot = duplicate_page(editor.home_page);
    if (editor.snapshot == -1) rt_error(error_editor_snapshot_out_of_memory);
    editor.work_page = duplicate_page(editor.home_page);
    if (editor.work_page == -1) rt_error(error_editor_page_out_of_memory);
    text_page& home = *write_page();
    editor.start_column = home.cursor_column;
    editor.start_row = home.cursor_row;
    editor.start_holding = home.holding_cursor;
    editor.saved_cursor_visible = home.cursor_visible;
    shared_store(home.cursor_visible, true);
    for (const input_target& target : targets) reset_input_target(target);
    settle(editor);
}

bool editor_key(line_editor& editor, const key_entry& key) {
    if (key.character == 0 && key.scan != 0) return false; // extended keys
    uint8_t byte = key.character;
    switch (byte) {
    case 13: return true;
    case 8:
        if (editor.typed_text.empty()) break;
        editor.typed_text.pop_back();
        redraw(editor);
        settle(editor);
        break;
    case 9:
        for (size_t pending_blanks = 8 - editor.accepted_text.size() % 8; pending_blanks > 0;
             --pending_blanks)
            type_byte(editor, ' ');
        break;
    case 7: print_character(7); break; // the printing rules decide what the bell does
    case 10:
    case 11:
    case 12:
    case 28:
    case 29:
    case 30:
    case 31: break;
    default: type_byte(editor, byte);
    }
    return false;
}

void editor_finish(line_editor& editor, bool new_line_after) {
    if (new_line_after) print_text(empty_string, true);
    shared_store(write_page()->cursor_visible, editor.saved_cursor_visible);
    free_page(editor.snapshot);
    free_page(editor.work_page);
}
