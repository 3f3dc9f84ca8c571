// Printing to file channels: one print item (text, blanks, line end), the channel's
// print column with its 14-column zones, and the print target pair.
#include "runtime/files/file_channels.h"
#include "runtime/files/host_file.h"
#include "runtime/files/text_io.h"
#include "runtime/frame/rt_error.h"

#include <array>

namespace {
constexpr int64_t zone_width = 14;

// Every run of blanks a print writes comes from here; a run is at most 15 bytes.
constexpr auto blank_block = [] {
    std::array<uint8_t, 32> block{};
    block.fill(' ');
    return block;
}();

constexpr uint8_t line_end_bytes[] = {13, 10};

print_target_pair target;

// Writes at the slot's position; a failure is reported and ends the print.
bool write_or_report(int32_t slot, const void* bytes, int64_t count) {
    int32_t code = host_write(slot, at_position, bytes, count);
    if (code == host_ok) return true;
    rt_error(transfer_error_number(code));
    return false;
}

// A carriage return starts the line again; a line feed alone does not move the column.
int64_t column_after(int64_t column, const rt_string* text) {
    for (uint8_t byte : view_of(text)) {
        if (byte == 13)
            column = 1;
        else if (byte != 10)
            ++column;
    }
    return column;
}

// The blanks behind the text; `column` moves over them. next_zone always writes at
// least one blank and ends at the start of a zone.
int64_t blanks_after(int64_t& column, bool trailing_blank, bool next_zone) {
    int64_t blanks = 0;
    if (trailing_blank) ++blanks, ++column;
    if (!next_zone) return blanks;
    ++blanks, ++column;
    int64_t into_zone = (column - 1) % zone_width;
    if (into_zone != 0) {
        blanks += zone_width - into_zone;
        column += zone_width - into_zone;
    }
    return blanks;
}
} // namespace

void channel_print(int32_t file_number, rt_string* text, bool trailing_blank, bool next_zone,
                   bool line_end) {
    if (pending_error || file_number < 0) return; // negative numbers are network channels
    if (channel_lookup(file_number) != channel_open) {
        rt_error(52);
        return;
    }
    int32_t slot = channel_slot(file_number);
    file_channel& channel = host_record(slot).channel;
    if (channel.mode != mode_output) {
        rt_error(54);
        return;
    }
    if (!host_record(slot).can_write) {
        rt_error(75);
        return;
    }
    if (!write_or_report(slot, text->text, text->length)) return;
    channel.column = column_after(channel.column, text);
    int64_t blanks = blanks_after(channel.column, trailing_blank, next_zone);
    if (blanks > 0 && !write_or_report(slot, blank_block.data(), blanks)) return;
    if (line_end && write_or_report(slot, line_end_bytes, 2)) channel.column = 1;
}

print_target_pair print_target() {
    return target;
}

void set_print_target(int32_t kind, int32_t file_number) {
    target = {kind, file_number};
}
