// Fuzz target: any file content read through an input channel (lines and numeric
// fields in an order the input picks) and through a binary channel.
// Nothing may crash, no read may fail but by reading past the end, and every read
// makes progress until the end-of-file test holds.
#include "runtime/core/rt_error.h"
#include "runtime/core/static_pool.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/rt_string.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string directory;
std::string file_path;
rt_string* destination = nullptr;

void remove_files() {
    unlink(file_path.c_str());
    rmdir(directory.c_str());
}

void read_field(int32_t file_number) {
    int32_t slot = begin_value_read(file_number);
    int32_t c = channel_read_byte(slot);
    while (c >= '0' && c <= '9') c = channel_read_byte(slot);
    finish_field(slot, c);
}

// Reads channel 13 until its end, choosing each read from `choices`; the end must
// come within one read per byte.
void read_all(const uint8_t* choices, size_t size, int32_t mode) {
    open_file(literal(file_path), mode, 0, 0, 13, 0, false);
    if (pending_error) std::abort();
    size_t reads = 0;
    while (channel_at_eof(13) == 0 && pending_error == 0) {
        if (++reads > size + 1) std::abort(); // a read that does not move on
        uint8_t choice = size ? choices[reads % size] % 2 : 0;
        if (mode == mode_binary || choice == 0)
            channel_read_line(13, destination);
        else
            read_field(13);
        // A binary line read, or a text read that finds only blanks, may run into
        // the end: 62, and then the end-of-file test must hold.
        if (pending_error != 0 && pending_error != 62) std::abort();
        if (slot_position(channel_slot(13)) > static_cast<int64_t>(size)) std::abort();
    }
    if (channel_at_eof(13) == 0) std::abort();
    pending_error = 0;
    channel_read_line(13, destination);
    if (pending_error != 62) std::abort(); // past the end
    pending_error = 0;
    close_file(13, true);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static_pool_init();
    string_pool_init();
    char made[] = "/tmp/quillform_fuzz_XXXXXX";
    if (!mkdtemp(made)) std::abort();
    directory = made;
    file_path = directory + "/content";
    std::atexit(remove_files);
    destination = string_new(0, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* out = std::fopen(file_path.c_str(), "wb");
    if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0) std::abort();
    int32_t base = temp_mark();
    read_all(data, size, mode_input);
    read_all(data, size, mode_binary);
    temp_cleanup(base, 0);
    return 0;
}
