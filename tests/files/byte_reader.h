// The numeric field reader composed the long way, for tests that hold the channel's
// own reader against it: the scan over the byte-source seam, one channel_read_byte per
// character and finish_field after it, so that every byte is a read of its own.
#pragma once
#include "runtime/core/rt_error.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/number_scan.h"

#include <cstdint>

struct byte_by_byte_channel {
    int32_t file_number;
    int32_t slot = no_value_slot;
};

inline long double read_number_byte_by_byte(int32_t file_number, uint32_t type_word) {
    byte_by_byte_channel channel{file_number};
    byte_source source{
        &channel,
        [](void* c) {
            auto* ch = static_cast<byte_by_byte_channel*>(c);
            ch->slot = begin_value_read(ch->file_number);
            return ch->slot != no_value_slot;
        },
        [](void* c) { return channel_read_byte(static_cast<byte_by_byte_channel*>(c)->slot); },
        [](void* c, int32_t stopping) {
            finish_field(static_cast<byte_by_byte_channel*>(c)->slot, stopping);
        },
    };
    return read_number(source, type_word);
}

// The fields of one statement that way: stops after the first that leaves an error.
inline int32_t read_numbers_byte_by_byte(int32_t file_number, uint32_t type_word,
                                         long double* values, int32_t count) {
    if (pending_error) return 0;
    int32_t read = 0;
    while (read < count) {
        values[read++] = read_number_byte_by_byte(file_number, type_word);
        if (pending_error) break;
    }
    return read;
}
