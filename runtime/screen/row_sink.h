// A hook for the rows that printing finishes on the display page. The screen knows
// nothing of where they go: a program without a window (batch mode) sets a sink and
// passes each row on as a line of text; with no sink set, nothing happens.
#pragma once
#include <string_view>

struct text_page;

// Receives a finished row: its code page 437 characters from column 1 up to the last
// one printed (trailing blanks that were printed are kept, the page's padding is not).
using printed_row_sink = void (*)(std::string_view row);

// Program thread, before the program prints anything; null turns the hook off.
void set_printed_row_sink(printed_row_sink sink);

// Called by new_line before the cursor leaves its row on `page`.
void pass_finished_row(const text_page& page);
