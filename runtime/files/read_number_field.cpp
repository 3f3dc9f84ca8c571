// Connects the numeric field scan to a file channel: the channel is checked once per
// field, its bytes are read one by one, and the rest of the field is skipped by the
// channel's own rule (finish_field). A channel's bytes come from the file's cache
// without a system call; a reader that has a whole line in memory scans it there
// instead (number_field_scan.h).
#include "runtime/files/read_number_field.h"

#include "runtime/files/text_io.h"
#include "runtime/strings/number_field_scan.h"

namespace {
struct channel_source {
    int32_t file_number;
    int32_t slot = no_value_slot;

    bool begin() {
        slot = begin_value_read(file_number);
        return slot != no_value_slot;
    }
    int32_t next() { return channel_read_byte(slot); }
    void finish(int32_t stopping) { finish_field(slot, stopping); }
};
} // namespace

long double read_number_field(int32_t file_number, uint32_t type_word) {
    channel_source channel{file_number};
    return read_number_from(channel, type_word);
}

int32_t read_number_fields(int32_t file_number, uint32_t type_word, long double* values,
                           int32_t count) {
    if (pending_error) return 0;
    int32_t read = 0;
    while (read < count) {
        values[read++] = read_number_field(file_number, type_word);
        if (pending_error) break;
    }
    return read;
}
