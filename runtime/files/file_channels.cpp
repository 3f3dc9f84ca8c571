// File channels: the file-number table, and the open, close, delete and
// next-free-number statements over the open files (open_files.h). Program thread
// only, except close_all_channels at shutdown.
#include "runtime/files/file_channels.h"

#include "runtime/core/error_numbers.h"
#include "runtime/core/host_process.h"
#include "runtime/core/memory.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/open_files.h"
#include "runtime/files/text_io.h"

#include <algorithm>
#include <vector>

channel_number_table channel_numbers;
int32_t file_in_hand = 0;

namespace {
// The name of the open or deletion in hand, and the name each number was last opened
// with (opens are few: the copies cost nothing that matters).
std::string name_in_hand;
std::vector<std::string> opened_names;

void hand_over_name(const rt_string* name) {
    name_in_hand.assign(view_of(name));
    file_in_hand = -1;
}

void remember_opened_name(int32_t file_number) {
    if (file_number < 1) return;
    auto index = static_cast<size_t>(file_number);
    if (opened_names.size() <= index) opened_names.resize(index + 1);
    opened_names[index] = name_in_hand;
}

int32_t*& numbers = channel_numbers.slots;
file_channel*& channels = channel_numbers.channels;
int32_t& table_size = channel_numbers.size;

constexpr int64_t default_record_length = 128;

// Grows the table to hold exactly `file_number`; false when the memory is refused.
bool grow_numbers(int32_t file_number) {
    size_t entries = static_cast<size_t>(file_number) + 1;
    void* grown_channels = memory_resize(channels, entries * sizeof(file_channel));
    if (!grown_channels) return false;
    channels = static_cast<file_channel*>(grown_channels);
    void* grown = memory_resize(numbers, entries * sizeof(int32_t));
    if (!grown) return false;
    numbers = static_cast<int32_t*>(grown);
    size_t first_new = table_size == 0 ? 0 : static_cast<size_t>(table_size) + 1;
    std::fill(numbers + first_new, numbers + entries, -1);
    std::fill(channels + first_new, channels + entries, file_channel{});
    table_size = file_number;
    return true;
}

// Closes the file of an open number and frees the number with its channel.
void close_number(int32_t file_number) {
    slot_close(numbers[file_number]);
    channel_unbind(file_number);
}

// Releases a temporary string argument when the statement is done with it.
struct consumed_argument {
    rt_string* s;
    ~consumed_argument() {
        if (s->temporary) string_release(s);
    }
};

// What the open files are asked for one open.
struct open_plan {
    uint8_t stored_mode;
    int32_t access;
    int32_t lock;
    int32_t disposition;
};

// By mode (1-5): the stored mode, its own access bits and its disposition.
constexpr open_plan mode_plans[] = {
    {0, 0, 0, 0},
    {mode_random, access_read | access_write, 0, open_any_access},
    {mode_binary, access_read | access_write, 0, open_any_access},
    {mode_input, access_read, 0, open_existing},
    {mode_output, access_write, 0, create_or_truncate},
    {mode_output, access_write, 0, open_or_create}, // append
};
constexpr int32_t access_bits[] = {0, access_read | access_write, access_read, access_write};
constexpr int32_t lock_bits[] = {0, 0, lock_deny_read | lock_deny_write, lock_deny_read,
                                 lock_deny_write};

open_plan plan_open(int32_t mode, int32_t access, int32_t lock) {
    open_plan plan = mode_plans[mode];
    plan.lock = lock_bits[lock];
    if (access == 0) return plan;
    plan.access = access_bits[access];
    // An explicit access is exactly what is wanted: no fallback to a narrower one.
    if (plan.disposition == open_any_access) plan.disposition = open_or_create;
    return plan;
}

// The error of open arguments that are out of range or contradict each other, else 0.
int32_t open_argument_error(int32_t mode, int32_t access, int32_t lock, int64_t length,
                            bool length_given) {
    if (mode < 0 || mode > mode_append) return error_bad_file_mode;
    if (access < 0 || access > 3 || lock < 0 || lock > 4) return error_illegal_function_call;
    if (length_given && length <= 0 && length != -1) return error_illegal_function_call;
    return 0;
}

int32_t lookup_error(int32_t state) {
    switch (state) {
    case channel_bad_number: return error_bad_file_name_or_number;
    case channel_open: return error_file_already_open;
    case channel_no_room: return error_too_many_files; // already reported by the lookup
    default: return 0;
    }
}

// Input mode looks at the first byte: a file that begins with the end-of-file byte
// is at its end from the start. A failed look leaves the file open under its number.
void peek_first_byte(int32_t slot) {
    if (slot_size(slot) == 0) return;
    uint8_t first = 0;
    int32_t code = slot_read(slot, 0, &first, 1);
    // A look the open's access does not allow (an input open for writing only) is an
    // access error like any other failed look, not a bad mode.
    if (code == host_access_denied)
        rt_error(error_permission_denied);
    else if (code != host_ok && code != host_end_of_file)
        rt_error(error_path_file_access);
    else if (code == host_ok && first == end_of_file_byte)
        slot_set_at_end(slot, true);
    slot_seek(slot, 0);
}

// Random mode keeps one zeroed record. Without memory for it the open is undone.
bool give_record_buffer(int32_t file_number, int64_t length) {
    void* buffer = memory_zero_alloc(static_cast<size_t>(length));
    if (!buffer) {
        close_number(file_number);
        rt_error(error_out_of_memory);
        return false;
    }
    file_channel& channel = channels[file_number];
    channel.record_length = length;
    channel.record_buffer = static_cast<uint8_t*>(buffer);
    return true;
}

void prepare_channel(int32_t file_number, int32_t mode, int64_t record_length) {
    int32_t slot = numbers[file_number];
    if (mode == mode_random) {
        give_record_buffer(file_number, record_length);
    } else if (mode == mode_append) {
        int64_t size = slot_size(slot);
        if (size > 0) slot_seek(slot, size);
    } else if (mode == mode_input) {
        peek_first_byte(slot);
    }
}

// Reports every write-out failure the open files hold, each in the statement that
// is running: the first one becomes the pending error. The print column of a failed
// channel is set back to where the unbuffered write would have left it.
void report_write_failures() {
    if (!slots_write_failed()) return;
    for (int32_t n = 1; n <= table_size; ++n) {
        int32_t code = 0;
        int64_t stopped_at = 0;
        if (numbers[n] >= 0 && slot_take_write_failure(numbers[n], &code, &stopped_at)) {
            settle_failed_prints(n, stopped_at);
            file_in_hand = n;
            rt_error(transfer_error_number(code));
        }
    }
}

// Before a statement touches a file: its pending bytes go out, and a failure is
// reported now, as the unbuffered write would have been. False when an error is
// pending.
bool written_out_before(int32_t slot) {
    if (slot >= 0 ? !slot_read_needs_write_out(slot) : !slots_writes_waiting())
        return pending_error == 0;
    if (slot >= 0)
        slot_write_out(slot);
    else
        slots_write_out_all();
    report_write_failures();
    return pending_error == 0;
}

// The process may end without the shutdown (a critical error): the pending bytes
// still reach their files.
void write_out_at_exit() {
    slots_write_out_at_exit();
}

} // namespace

int32_t channel_lookup_growing(int32_t file_number) {
    if (!grow_numbers(file_number)) {
        rt_error(error_too_many_files);
        return channel_no_room;
    }
    return numbers[file_number] >= 0 ? channel_open : channel_free;
}

void channel_bind(int32_t file_number, int32_t slot) {
    numbers[file_number] = slot;
    channels[file_number] = file_channel{};
}

void channel_unbind(int32_t file_number) {
    if (file_number < 1 || file_number > table_size) return;
    numbers[file_number] = -1;
    file_channel& channel = channels[file_number];
    memory_free(channel.record_buffer);
    memory_free(channel.field_list);
    channel = file_channel{};
}

void open_file(rt_string* name, int32_t mode, int32_t access, int32_t lock, int32_t file_number,
               int64_t record_length, bool record_length_given) {
    const consumed_argument consumed{name};
    if (pending_error) return;
    if (mode == 0) mode = mode_random;
    int32_t error = open_argument_error(mode, access, lock, record_length, record_length_given);
    if (error == 0) error = lookup_error(channel_lookup(file_number));
    hand_over_name(name);
    if (error != 0) {
        rt_error(error);
        return;
    }
    if (!written_out_before(-1)) return; // the file may be open on another number
    static bool exit_hook_set = false;
    if (!exit_hook_set) host_set_exit_flush(write_out_at_exit);
    exit_hook_set = true;
    open_plan plan = plan_open(mode, access, lock);
    int32_t slot = slot_open(name, plan.access, plan.lock, plan.disposition);
    remember_opened_name(file_number);
    if (slot < 0) {
        rt_error(open_error_number(slot));
        return;
    }
    channel_bind(file_number, slot);
    channels[file_number].mode = plan.stored_mode;
    channels[file_number].column = 1;
    bool length_given = record_length_given && record_length != -1;
    prepare_channel(file_number, mode, length_given ? record_length : default_record_length);
}

void close_file(int32_t file_number, bool number_given) {
    if (pending_error) return;
    if (!number_given) {
        if (written_out_before(-1)) close_all_channels(); // no network connections here
        return;
    }
    // No lookup here: it could grow the table and report 67, and a close reports
    // nothing of its own. A number beyond the table is not open.
    if (file_number >= 1 && file_number <= table_size && numbers[file_number] >= 0 &&
        written_out_before(numbers[file_number]))
        close_number(file_number);
}

void close_all_channels() {
    // Each close writes out the slot's pending bytes; there is nobody left to tell of
    // a failure.
    for (int32_t n = 1; n <= table_size; ++n)
        if (numbers[n] >= 0) close_number(n);
}

void delete_files(rt_string* pattern) {
    const consumed_argument consumed{pattern};
    if (pending_error || !written_out_before(-1)) return;
    hand_over_name(pattern);
    if (int32_t code = delete_matching_files(pattern); code != host_ok)
        rt_error(deletion_error_number(code));
}

void secure_channel_writes() {
    slots_secure_pending();
    report_write_failures();
}

bool write_out_channel_file(int32_t slot) {
    return written_out_before(slot);
}

int64_t channel_position(int32_t file_number) {
    if (channel_lookup(file_number) != channel_open) {
        rt_error(error_bad_file_name_or_number);
        return -1;
    }
    return slot_position(channel_slot(file_number));
}

void seek_channel(int32_t file_number, int64_t position) {
    if (pending_error) return;
    int32_t error = channel_lookup(file_number) != channel_open ? error_bad_file_name_or_number
                    : channels[file_number].mode != mode_input  ? error_bad_file_mode
                    : position < 0                              ? error_illegal_function_call
                                                                : 0;
    if (error != 0) {
        rt_error(error);
        return;
    }
    int32_t slot = channel_slot(file_number);
    slot_seek(slot, position);
    slot_set_at_end(slot, false);
}

std::string file_in_hand_name() {
    if (file_in_hand == -1) return name_in_hand;
    if (file_in_hand >= 1 && static_cast<size_t>(file_in_hand) < opened_names.size())
        return opened_names[static_cast<size_t>(file_in_hand)];
    return {};
}

int32_t channel_table_size() {
    return table_size;
}
