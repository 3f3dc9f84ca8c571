// The printed-row hook: which part of a finished row counts as printed.
#include "runtime/screen/row_sink.h"

#include "runtime/screen/text_page.h"

#include <string>

namespace {
printed_row_sink row_sink = nullptr;

uint8_t character_at(const text_page& page, int32_t column) {
    size_t cell = (static_cast<size_t>(page.cursor_row - 1) * page.width + (column - 1)) * 2;
    return page.cells[cell];
}
} // namespace

void set_printed_row_sink(printed_row_sink sink) {
    row_sink = sink;
}

void pass_finished_row(const text_page& page) {
    if (!row_sink || &page != displayed_page()) return;
    // The cursor stands after the last character printed, unless the row ended by
    // wrapping or holding on the last column, where it stays on that character.
    // Printed blanks before the cursor count (a prompt ends in one).
    int32_t extent = page.cursor_column - 1;
    if (page.cursor_column == page.width && character_at(page, page.width) != ' ')
        extent = page.width;
    std::string row;
    for (int32_t column = 1; column <= extent; ++column)
        row += static_cast<char>(character_at(page, column));
    row_sink(row);
}
