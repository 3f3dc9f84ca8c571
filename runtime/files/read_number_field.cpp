// Connects the numeric field scan to a file channel: the channel is checked once, then
// read byte by byte, and the rest of the field is skipped by the channel's own rule.
#include "runtime/files/read_number_field.h"

#include "runtime/files/text_io.h"

namespace {
struct channel_source {
    int32_t file_number;
    int32_t slot;
};

bool begin_channel(void* context) {
    auto* channel = static_cast<channel_source*>(context);
    channel->slot = begin_value_read(channel->file_number);
    return channel->slot != no_value_slot;
}

int32_t read_channel_byte(void* context) {
    return channel_read_byte(static_cast<channel_source*>(context)->slot);
}

void finish_channel_field(void* context, int32_t stopping) {
    finish_field(static_cast<channel_source*>(context)->slot, stopping);
}
} // namespace

long double read_number_field(int32_t file_number, uint32_t type_word) {
    channel_source channel{file_number, no_value_slot};
    return read_number({&channel, begin_channel, read_channel_byte, finish_channel_field},
                       type_word);
}
