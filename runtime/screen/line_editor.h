// The line editor behind the line input statement: it echoes keys on the write page,
// checks the typed text against the targets after every key and takes back at once
// any key that would make it invalid, redrawing the line from a snapshot.
#pragma once
#include "runtime/screen/input_check.h"
#include "runtime/screen/key_table.h"

#include <cstdint>
#include <string>
#include <vector>

struct rt_string;

struct line_editor {
    std::vector<input_target> targets;
    bool whole_line = false;
    std::string typed_text;    // as typed, quotes and commas included
    std::string accepted_text; // the last text that passed the checks
    int32_t home_page = 0;     // the write page being typed on
    int32_t snapshot = -1;     // the page before any typing
    int32_t work_page = -1;    // where the line is redrawn
    int32_t start_column = 1, start_row = 1;
    uint8_t start_holding = 0;
    bool saved_cursor_visible = false;
};

constexpr size_t max_input_length = 255;

// Duplicates the write page twice (critical errors 516 and 517 when memory ran out),
// notes the start position, shows the cursor and resets the targets.
void editor_start(line_editor& editor, const std::vector<input_target>& targets);

// Acts on one key from the queue; extended keys do nothing. Returns true for Enter.
bool editor_key(line_editor& editor, const key_entry& key);

// Ends the line when asked, restores the cursor's visibility and frees the pages.
void editor_finish(line_editor& editor, bool new_line_after);
