// Connects the numeric field scan to a file channel: the channel is checked once, then
// read byte by byte, and the rest of the field is skipped by the channel's own rule.
// The scan is instantiated for the channel itself, so that a byte the slot's read
// window holds costs no call.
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
