// What the converter does around its numbered statements: the end of a statement
// (its temporaries released, the check when one is requested, with the statement's
// line), loop conditions, and lines printed on the screen.
#pragma once
#include "runtime/core/flags.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/strings/rt_string.h"

#include <cstdint>
#include <string_view>

struct converter_variables;
struct rt_string;

// Remembers the temporary list's top as the converter's base. Once, at the start.
void begin_statements();

// The temporary list's top when the converter began.
extern int32_t statement_base;

// After the statement with source line `line`. Every statement ends here, so what
// usually finds nothing to do is inline.
inline void end_statement(uint32_t line) {
    if (temporaries_above(statement_base)) temp_cleanup(statement_base, 0);
    // The statement's file output leaves memory here, so that a failed write is
    // reported with this statement's line.
    secure_statement_writes();
    if (check_requested.load(std::memory_order_relaxed)) statement_check(line);
}

// The statement at `line` ends, as end_statement; true when it raised an error, a
// failed write of its output included, which its end has shown (and, after Yes,
// cleared). A list of the scene ends at such a statement rather than fail again for
// each of its lines.
inline bool statement_failed(uint32_t line) {
    if (temporaries_above(statement_base)) temp_cleanup(statement_base, 0);
    secure_statement_writes();
    bool failed = pending_error != 0;
    if (check_requested.load(std::memory_order_relaxed)) statement_check(line);
    return failed;
}

// The condition that ends a loop at `line`: true (leave) when the end-of-file test
// gave true or raised an error. The statement ends here too.
bool loop_ends(int32_t at_end, uint32_t line);

// A printed line: the text on a line of its own (nothing while an error is pending).
void print_line(std::string_view text);

// An empty line on the screen.
void print_empty_line();

// The three statements that read a line from file `file_number` into line_buffer,
// copy it to work_line and trim it; numbered `first_line` and the two lines after it.
void read_trimmed_line(converter_variables& v, int32_t file_number, uint32_t first_line);

// A work file's name as it is opened: in the run's work directory, which is the
// current directory unless a batch run has a private one (a temporary string).
rt_string* work_file_name(const char* name);

// A template line of the VRML file: the text and a line end on the VRML channel.
void write_vrml_line(std::string_view text);
