// Statement boundaries, conditions and printed lines of the converter.
#include "converter/statements.h"

#include "converter/converter_variables.h"
#include "runtime/core/flags.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "runtime/program/work_directory.h"
#include "runtime/screen/text_page.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/string_ops.h"

// Runs the converter's work as numbered statements: begin_statements records the temporary list's
// top, and end_statement releases what lies above it, so the mark must be set before the first
// statement ends.
int32_t statement_base = 0;

void begin_statements() {
    statement_base = temp_mark();
}

bool loop_ends(int32_t at_end, uint32_t line) {
    // Taken before end_statement, whose check may clear the error; tested afterwards, a loop that
    // failed could run on.
    bool leave = at_end != 0 || pending_error != 0;
    end_statement(line);
    return leave;
}

void print_line(std::string_view text) {
    rt_string* item = string_new(0, false);
    string_assign(item, literal(text));
    if (pending_error == 0) {
        fit_to_line(item);
        print_text(item, false);
    }
    string_release(item);
    // Tested again, since printing the text may itself have raised an error; the item is released
    // either way.
    if (pending_error == 0) print_text(empty_string, true);
}

void print_empty_line() {
    print_text(empty_string, true);
}

void read_trimmed_line(converter_variables& v, int32_t file_number, uint32_t first_line) {
    channel_read_line(file_number, v.line_buffer);
    // Each step ends under its own number: with first_line 143 the read is 143, the copy 144 and
    // the trim 145.
    end_statement(first_line);
    string_assign(v.work_line, v.line_buffer);
    end_statement(first_line + 1);
    string_assign(v.work_line, trim_left(trim_right(v.work_line)));
    end_statement(first_line + 2);
}

void write_vrml_line(std::string_view text) {
    channel_print(vrml_file_number, literal(text), false, false, true);
}

rt_string* work_file_name(const char* name) {
    return temporary_copy(work_directory() + name);
}
