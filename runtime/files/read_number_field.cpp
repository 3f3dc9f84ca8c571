// Connects the numeric field scan to a file channel: the channel is checked once, then
// read byte by byte, and the rest of the field is skipped by the channel's own rule.
// The scan is instantiated for the channel itself, and reads the bytes of the slot's
// read window through a cursor of its own: nothing else touches the file while a
// statement's fields are scanned, so the slot is told how far the cursor went only
// when the scan leaves the window: where the window ends, where a field's end needs
// the channel's own rule, and after the statement's last field.
#include "runtime/files/read_number_field.h"

#include "runtime/files/text_io.h"
#include "runtime/strings/number_field_scan.h"

namespace {
struct channel_source {
    int32_t file_number;
    int32_t slot = no_value_slot;
    const uint8_t* taken_from = nullptr; // where the window stood when the cursor set out
    const uint8_t* cursor = nullptr;
    const uint8_t* end = nullptr;

    // Sets the cursor on the slot's window, or on nothing when it has none.
    void enter_window() {
        if (host_window_ready(slot)) {
            const host_read_window& window = host_record(slot).window;
            taken_from = cursor = window.next;
            end = window.end;
        } else {
            taken_from = cursor = end = nullptr;
        }
    }
    // The slot goes past the bytes the cursor took.
    void leave_window() {
        if (cursor != taken_from) host_window_take(slot, cursor - taken_from);
        taken_from = cursor;
    }

    bool begin() {
        slot = begin_value_read(file_number);
        if (slot == no_value_slot) return false;
        enter_window();
        return true;
    }
    bool scan_plain(field_scan::number_scan& number) {
        const uint8_t* after = field_scan::scan_plain_decimal(cursor, end, number);
        if (after) cursor = after;
        return after != nullptr;
    }
    int32_t next() {
        // The end-of-file byte is met the long way, which knows what it does.
        if (cursor != end && *cursor != end_of_file_byte) return *cursor++;
        leave_window();
        int32_t c = channel_read_byte(slot);
        enter_window();
        return c;
    }
    void finish(int32_t stopping) {
        // A blank before an ordinary byte: that byte begins the next field. The look
        // at it and the step back over it leave the slot as the blank's read did, so
        // the cursor stays where it is, to be told with the next field's bytes.
        bool next_begins_field = stopping == ' ' && cursor != end && *cursor != ' ' &&
                                 *cursor != ',' && *cursor != 13 && *cursor != 10 &&
                                 *cursor != end_of_file_byte;
        if (next_begins_field) return;
        // CR LF is one line end: the LF is taken, and the look at the byte after it
        // steps back, unless that byte is missing or the end-of-file byte.
        bool pair_shown =
            stopping == 13 && end - cursor >= 2 && cursor[0] == 10 && cursor[1] != end_of_file_byte;
        if (pair_shown) {
            ++cursor;
            return;
        }
        leave_window();
        finish_field(slot, stopping);
        enter_window(); // the slot moved on
    }

    // The field the scan would read as a whole number of up to 9 digits (leading
    // zeros included), ended by a blank, a comma or a line-end byte: its value, and
    // the field finished as after the scan. False, with nothing moved, for any other.
    bool whole_field(long double& value) {
        const uint8_t* at = cursor;
        while (at != end && *at == ' ') ++at;
        bool negative = at != end && *at == '-';
        if (at != end && (negative || *at == '+')) ++at;
        const uint8_t* digits = at;
        int64_t sum = 0;
        for (; at != end && *at >= '0' && *at <= '9' && at - digits < 10; ++at)
            sum = sum * 10 + (*at - '0');
        if (at == digits || at - digits > 9 || at == end) return false;
        uint8_t stopping = *at;
        if (stopping != ' ' && stopping != ',' && stopping != 13 && stopping != 10) return false;
        cursor = at + 1;
        finish(stopping);
        // No digit but zeros reads as 0 whatever the sign.
        value = static_cast<long double>(negative && sum != 0 ? -sum : sum);
        return true;
    }
};
} // namespace

long double read_number_field(int32_t file_number, uint32_t type_word) {
    channel_source channel{file_number};
    long double value = read_number_from(channel, type_word);
    channel.leave_window();
    return value;
}

int32_t read_number_fields(int32_t file_number, uint32_t type_word, long double* values,
                           int32_t count) {
    // The channel is checked once: nothing the reads do can change what it would find.
    channel_source channel{file_number};
    if (pending_error || count <= 0) return 0;
    if (!channel.begin()) {
        values[0] = 0; // the first read failed, as read_number_field fails
        return 1;
    }
    bool whole_targets = holds_nine_digits(type_word);
    int32_t read = 0;
    while (read < count) {
        if (!whole_targets || !channel.whole_field(values[read]))
            values[read] = scan_number_from(channel, type_word);
        ++read;
        if (pending_error) break;
    }
    channel.leave_window();
    return read;
}
