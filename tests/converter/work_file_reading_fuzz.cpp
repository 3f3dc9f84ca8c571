// Fuzz target: any file content read as a work file, statement by statement, both by
// the numeric field reader, which scans a field where the file's cache holds it, and
// by the same scan made the long way, one channel read per byte, on two channels open
// on the file. After every statement both must have read the same values with the
// same error, and the two channels must stand at the same place with the same
// end-of-file answer.
// Input: a byte choosing the target type and the numbers a statement reads, then the
// file.
#include "runtime/core/rt_error.h"
#include "runtime/core/static_pool.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/read_number_field.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/type_words.h"
#include "tests/files/byte_reader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
std::string directory;
std::string file_path;

void remove_files() {
    unlink(file_path.c_str());
    rmdir(directory.c_str());
}

void check(bool promise) {
    if (!promise) std::abort();
}

// The numbers of one statement through the reader on channel 13 and the long way on
// channel 14, compared.
void compare_statement(uint32_t type_word, int32_t count) {
    long double by_line[6], by_reader[6];
    int32_t read_by_line = read_number_fields(13, type_word, by_line, count);
    uint32_t line_error = pending_error;
    pending_error = 0;
    int32_t read_by_reader = read_numbers_byte_by_byte(14, type_word, by_reader, count);
    uint32_t reader_error = pending_error;
    pending_error = 0;
    check(read_by_line == read_by_reader && line_error == reader_error);
    for (int32_t i = 0; i < read_by_line; ++i)
        check(by_line[i] == by_reader[i] && std::signbit(by_line[i]) == std::signbit(by_reader[i]));
    check(channel_position(13) == channel_position(14));
    check(channel_at_eof(13) == channel_at_eof(14));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static_pool_init();
    string_pool_init();
    char made[] = "/tmp/quillform_work_fuzz_XXXXXX";
    if (!mkdtemp(made)) std::abort();
    directory = made;
    file_path = directory + "/work";
    std::atexit(remove_files);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    uint32_t type_word = data[0] % 2 ? single_type_word : int32_type_word;
    int32_t count = 1 + (data[0] / 2) % 6;
    FILE* out = std::fopen(file_path.c_str(), "wb");
    if (!out || std::fwrite(data + 1, 1, size - 1, out) != size - 1 || std::fclose(out) != 0)
        std::abort();
    int32_t base = temp_mark();
    for (int32_t number : {13, 14})
        open_file(literal(file_path), mode_input, 2, 0, number, 0, false);
    check(pending_error == 0);
    // Every statement reads at least one byte or meets the end of the file.
    for (size_t statements = 0; channel_at_eof(14) == 0; ++statements) {
        check(statements <= size);
        compare_statement(type_word, count);
    }
    compare_statement(type_word, count); // past the end: 62 either way
    close_file(13, true);
    close_file(14, true);
    pending_error = 0;
    temp_cleanup(base, 0);
    return 0;
}
