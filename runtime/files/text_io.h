// Sequential text I/O on file channels: printing, line reads, the end-of-file test,
// and the byte source of the numeric field reader.
#pragma once
#include "runtime/files/host_files.h"
#include "runtime/strings/byte_source.h"
#include "runtime/strings/rt_string.h"

#include <cstdint>
#include <string_view>

// Failure result of begin_value_read (the error is already reported).
constexpr int32_t no_value_slot = INT32_MIN;

// Validates channel `file_number` for reading values: its slot, or no_value_slot.
int32_t begin_value_read(int32_t file_number);

// The byte that ends a text file wherever it stands.
constexpr uint8_t end_of_file_byte = 26;

// One byte from the slot at its position: 0-255, end_of_data or read_failed (reported).
// The end-of-file byte 26 is never delivered: it is end_of_data wherever it stands.
int32_t channel_read_byte(int32_t slot);

// Skips what is left of a numeric field after the scan stopped at `stopping`
// (a byte or end_of_data), up to and including its separator.
void finish_field(int32_t slot, int32_t stopping);

// Writes one print item to an output channel: the text, then a blank when
// `trailing_blank`, then blanks up to the next 14-column zone when `next_zone`, then
// CR LF when `line_end`. The text is not consumed.
void channel_print(int32_t file_number, rt_string* text, bool trailing_blank, bool next_zone,
                   bool line_end);

// One item of a print statement with several items.
struct print_piece {
    std::string_view text;
    bool trailing_blank = false;
    bool next_zone = false;
    bool line_end = false;
};

// Writes the items of one print statement to an output channel: each as channel_print
// writes it, one after another, until one fails.
void channel_print_items(int32_t file_number, const print_piece* items, int32_t count);

// The bytes that printing the items one after another from print column `column`
// writes, at `out`, which has room for each item's text, 14 blanks and a line end;
// returns their count and moves `column` as the print would. Touches no channel: the
// same bytes, made in memory, for a writer that prints elsewhere first.
int64_t put_print_items(const print_piece* items, int32_t count, int64_t& column, uint8_t* out);

// Appends the first `count` bytes of the file held open as `source` to output channel
// `file_number` at print column 1, where they stand for lines printed there, each
// ended by CR LF: afterwards the channel is where printing them would have left it,
// at column 1 after the last. All or nothing (slot_append_file): on a failure the
// channel is as before and the code tells why. Raises no error.
int32_t channel_append_lines(int32_t file_number, os_handle source, int64_t count);

// A write-out of the bytes printed to `file_number` stopped at the file offset
// `stopped_at`: the print column goes back to where the unbuffered print of the failed
// item left it, and the items after it are forgotten.
void settle_failed_prints(int32_t file_number, int64_t stopped_at);

// Reads one line (ended by CR, LF, CR LF, LF CR, the end of the file or the byte 26)
// into `destination` by ordinary assignment.
void channel_read_line(int32_t file_number, rt_string* destination);

// -1 when the channel is at its end, else 0.
int32_t channel_at_eof(int32_t file_number);
