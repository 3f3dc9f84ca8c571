// Connects the numeric field scan to a file channel: the channel is checked once, then
// read byte by byte, and the rest of the field is skipped by the channel's own rule.
#include "runtime/strings/read_number_field.h"

long double read_number_field(int32_t file_number, uint32_t type_word) {
    return read_channel_number(file_number, type_word);
}
