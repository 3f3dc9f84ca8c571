// Reading text from file channels: lines with every line-end form, the end-of-file
// byte 26, the end-of-file test, and the byte source and field ends of the numeric
// field reader. The rules are those of one host read per byte. Each rule has one home
// here and takes the bytes that the cache holds at the channel's position from memory
// inside itself; what the cache cannot show goes through host_read.
#include "runtime/files/byte_words.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/host_file.h"
#include "runtime/files/host_file_cache.h"
#include "runtime/files/host_file_table.h"
#include "runtime/files/text_io.h"
#include "runtime/frame/flags.h"
#include "runtime/frame/rt_error.h"

#include <bit>
#include <cstring>
#include <new>
#include <string>

namespace {
// The slot of a negative file number (a network channel, which this program has
// not): no slot, so its first read reports 258.
constexpr int32_t network_slot = -1;

// A line longer than this is not kept: its statement ends in "Out of string space".
constexpr int64_t longest_line = int64_t{64} << 20;
// How many bytes of one line are read between two looks at the stop request.
constexpr int64_t stop_check_bytes = int64_t{4} << 20;
// Besides the results of a byte read: the program is being stopped.
constexpr int32_t read_stopped = -3;

bool is_line_end(int32_t c) {
    return c == 13 || c == 10;
}

// Steps back over the byte just read; the cache mostly still shows it.
void step_back(int32_t slot) {
    if (!step_back_cached(slot)) host_seek(slot, host_position(slot) - 1);
}

// One byte through host_read: what the cache cannot show, the end of the file,
// failures, and the byte 26, which ends the file wherever it stands. It is never
// delivered, and stepping back over it makes every later read meet it again.
[[gnu::noinline]] int32_t read_byte_from_host(int32_t slot) {
    uint8_t byte = 0;
    int32_t code = host_read(slot, at_position, &byte, 1);
    if (code == host_end_of_file) return end_of_data; // at_end is set by the host layer
    if (code != host_ok) {
        rt_error(transfer_error_number(code));
        return read_failed;
    }
    if (byte != end_of_file_byte) return byte;
    step_back(slot);
    host_record(slot).at_end = 1;
    return end_of_data;
}

// One byte at the slot's position: 0-255, end_of_data or read_failed.
inline int32_t read_byte(int32_t slot) {
    cached_run cached = cached_at(slot);
    if (cached.count > 0 && cached.bytes[0] != end_of_file_byte) {
        take_cached(slot, 1);
        return cached.bytes[0];
    }
    return read_byte_from_host(slot);
}

// The line-end rule over bytes read one by one (see end_line).
[[gnu::noinline]] void end_line_by_bytes(int32_t slot, int32_t first) {
    int32_t c = read_byte(slot);
    if (c < 0) return;
    if (is_line_end(c) && c != first) {
        // CR LF or LF CR: one line end. Look at the byte after it.
        c = read_byte(slot);
        if (c < 0) return;
    }
    step_back(slot);
}

// The line-end rule, after the line-end byte `first`: the other byte of a pair is
// taken, and the byte after the line end is looked at, so that the end of the file is
// seen at once. Where the cache shows the bytes looked at and neither is the byte 26,
// whose reading does more, they are judged where they lie: each line read ends here.
[[gnu::always_inline]] inline void end_line(int32_t slot, int32_t first) {
    cached_run run = cached_at(slot);
    if (run.count >= 2 && run.bytes[0] != end_of_file_byte && run.bytes[1] != end_of_file_byte) {
        bool pair = is_line_end(run.bytes[0]) && run.bytes[0] != first;
        // Looked at and stepped back over, unless it is the pair's second byte.
        take_cached(slot, pair ? 1 : 0);
        return;
    }
    end_line_by_bytes(slot, first);
}

// The field-end rule, after the scan stopped at `stopping`: the rest of the field and
// its separator are skipped.
inline void end_field(int32_t slot, int32_t stopping) {
    int32_t c = stopping;
    for (;;) {
        if (is_line_end(c)) return end_line(slot, c);
        if (c == ',' || c < 0) return; // a comma is consumed with the field
        if (c == ' ') {
            int32_t next = read_byte(slot);
            if (next < 0) return;
            if (next != ' ' && next != ',' && !is_line_end(next)) {
                step_back(slot); // it begins the next field
                return;
            }
            c = next;
            continue;
        }
        // The rest of a field that is no number is skipped: a tab is no separator.
        c = read_byte(slot);
    }
}

// Where the first CR, LF or end-of-file byte stands among `count` bytes, or `count`
// when none does: looked for eight bytes at a time.
[[gnu::always_inline]] inline int64_t line_end_in(const uint8_t* bytes, int64_t count) {
    int64_t n = 0;
    for (; n + 8 <= count; n += 8) {
        uint64_t word = load_word(bytes + n);
        uint64_t found =
            bytes_equal(word, 13) | bytes_equal(word, 10) | bytes_equal(word, end_of_file_byte);
        if (found != 0) return n + (std::countr_zero(found) >> 3); // the lowest address first
    }
    while (n < count && bytes[n] != 13 && bytes[n] != 10 && bytes[n] != end_of_file_byte) ++n;
    return n;
}

// The line at the slot's position when the cache holds it whole with its line-end
// byte: its length, the line-end byte standing at bytes[length]. -1 otherwise.
int64_t line_in_cache(int32_t slot, const uint8_t** bytes) {
    cached_run run = cached_at(slot);
    int64_t n = line_end_in(run.bytes, run.count);
    if (n == run.count || run.bytes[n] == end_of_file_byte) return -1;
    *bytes = run.bytes;
    return n;
}

void assign_bytes(rt_string* destination, const std::string& bytes) {
    rt_string* value = string_new(static_cast<int64_t>(bytes.size()), true);
    if (!bytes.empty()) std::memcpy(value->text, bytes.data(), bytes.size());
    string_assign(destination, value);
}

void assign_past_end(rt_string* destination) {
    string_assign(destination, empty_string);
    rt_error(62);
}

// The bytes of one line as they are gathered. A line that outgrows the limit or the
// memory is dropped, and its remaining bytes are only counted.
struct line_gather {
    std::string& line;
    bool took_any = false;
    bool too_long = false;

    void add(const uint8_t* bytes, int64_t count) {
        if (count == 0) return;
        took_any = true;
        if (too_long) return;
        if (static_cast<int64_t>(line.size()) + count > longest_line) return drop();
        try {
            line.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            drop();
        }
    }
    void drop() {
        too_long = true;
        std::string().swap(line);
    }
};

// Gathers a line's bytes, the cached ones a run at a time, up to the byte that ends
// it, which it returns: 13 or 10 (taken), end_of_data, read_failed, or read_stopped
// when the program is being stopped (the window closed or Break) in the middle of a
// long line.
int32_t gather_line(int32_t slot, line_gather& gather) {
    for (int64_t since_check = 0;;) {
        cached_run run = cached_at(slot);
        int64_t n = line_end_in(run.bytes, run.count);
        gather.add(run.bytes, n);
        if (n > 0) take_cached(slot, n);
        if (n < run.count && run.bytes[n] != end_of_file_byte) {
            take_cached(slot, 1);
            return run.bytes[n];
        }
        if (n == 0 || n < run.count) { // nothing cached, or the byte 26: the long way
            int32_t c = read_byte(slot);
            if (c < 0 || is_line_end(c)) return c;
            auto byte = static_cast<uint8_t>(c);
            gather.add(&byte, 1);
            n = 1;
        }
        since_check += n;
        if (since_check >= stop_check_bytes) {
            since_check = 0;
            if (stop_requested.load(std::memory_order_relaxed)) return read_stopped;
        }
    }
}

// The line reader. Most lines lie whole in the cache: such a line is assigned from
// there, as any string is, before its line end is finished (which may fill the cache
// anew). Any other line is gathered.
void read_text_line(int32_t slot, rt_string* destination) {
    const uint8_t* bytes = nullptr;
    if (int64_t length = line_in_cache(slot, &bytes); length >= 0) {
        rt_string whole = string_view_descriptor(bytes, static_cast<int32_t>(length));
        string_assign(destination, &whole);
        int32_t first = bytes[length];
        take_cached(slot, length + 1);
        return end_line(slot, first);
    }
    static std::string line; // reused, so that a line costs no allocation of its own
    line.clear();
    line_gather gather{line};
    int32_t c = gather_line(slot, gather);
    // After a failed read the destination keeps its value; the bytes are gone.
    if (c == read_failed || c == read_stopped) return;
    if (c == end_of_data && !gather.took_any) return assign_past_end(destination);
    if (is_line_end(c)) end_line(slot, c);
    if (gather.too_long) {
        rt_error(14); // the rest of the line is skipped: the next read takes the next line
        return;
    }
    assign_bytes(destination, line);
    if (line.capacity() > (size_t{1} << 20)) std::string().swap(line);
}

// Binary channels deliver every byte, 26 included: a line is what comes before the
// next line feed, less a carriage return right before it.
void read_binary_line(int32_t slot, rt_string* destination) {
    std::string line;
    uint8_t byte = 0;
    int32_t code;
    while ((code = host_read(slot, at_position, &byte, 1)) == host_ok && byte != 10)
        line.push_back(static_cast<char>(byte));
    if (code != host_ok && code != host_end_of_file) {
        rt_error(transfer_error_number(code));
        return;
    }
    if (code == host_end_of_file && line.empty()) return assign_past_end(destination);
    if (code == host_ok && !line.empty() && line.back() == '\r') line.pop_back();
    assign_bytes(destination, line);
}

int32_t skip_blanks_and_tabs(int32_t slot) {
    int32_t c;
    do {
        c = read_byte(slot);
    } while (c == ' ' || c == '\t');
    return c;
}

// The text between quotes; returns the byte after the closing quote.
int32_t read_quoted(int32_t slot, std::string& text) {
    int32_t c = read_byte(slot);
    while (c >= 0 && c != '"') {
        text.push_back(static_cast<char>(c));
        c = read_byte(slot);
    }
    return c == '"' ? read_byte(slot) : c;
}

// The text up to a comma or line end, less trailing blanks and tabs; returns the byte
// that ended it.
int32_t read_unquoted(int32_t slot, int32_t c, std::string& text) {
    while (c >= 0 && c != ',' && !is_line_end(c)) {
        text.push_back(static_cast<char>(c));
        c = read_byte(slot);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return c;
}

// Skips up to and including the next comma or line end.
int32_t skip_rest_of_field(int32_t slot, int32_t c) {
    while (c >= 0 && c != ',' && !is_line_end(c)) c = read_byte(slot);
    if (is_line_end(c)) end_line(slot, c);
    return c;
}
} // namespace

int32_t channel_read_byte(int32_t slot) {
    return read_byte(slot);
}

void finish_field(int32_t slot, int32_t stopping) {
    end_field(slot, stopping);
}

void channel_read_line(int32_t file_number, rt_string* destination) {
    if (pending_error) return;
    if (channel_lookup(file_number) != channel_open) {
        rt_error(52);
        return;
    }
    int32_t slot = channel_slot(file_number);
    const host_file& f = host_record(slot);
    // The permission test comes first, so a line read from an output channel is 75.
    if (f.can_read && read_must_wait(slot) && !write_out_channel_file(slot)) return;
    if (!f.can_read)
        rt_error(75);
    else if (f.channel.mode == mode_input)
        read_text_line(slot, destination);
    else if (f.channel.mode == mode_binary)
        read_binary_line(slot, destination);
    else
        rt_error(54);
}

bool channel_bytes_ahead(int32_t file_number, std::string_view& bytes) {
    // No lookup that could grow the table: a number beyond it is not open.
    if (pending_error || file_number < 1 || file_number > channel_numbers.size) return false;
    int32_t slot = channel_slot(file_number);
    if (slot < 0) return false;
    const host_file& f = host_record(slot);
    if (f.channel.mode != mode_input || !f.can_read || read_must_wait(slot)) return false;
    cached_run run = cached_at(slot);
    bytes = {reinterpret_cast<const char*>(run.bytes), static_cast<size_t>(run.count)};
    return run.count > 0;
}

void channel_take_line(int32_t file_number, std::string_view line) {
    int32_t slot = channel_slot(file_number);
    int32_t first = static_cast<uint8_t>(line.data()[line.size()]);
    take_cached(slot, static_cast<int64_t>(line.size()) + 1);
    end_line(slot, first);
}

int32_t channel_at_eof(int32_t file_number) {
    // Answers even while an error is pending, so that a loop that reads until the
    // end can still end after a failed read.
    if (channel_lookup(file_number) != channel_open) {
        rt_error(52);
        return 0;
    }
    int32_t slot = channel_slot(file_number);
    const host_file& f = host_record(slot);
    if (f.channel.mode != mode_input) return f.at_end ? -1 : 0;
    // The cache may know that the position lies before the file's end; then only the
    // flag can tell the end.
    if (before_known_size(slot)) return f.at_end ? -1 : 0;
    // For input, the size comparison sees the end as soon as the last line is read.
    if (read_must_wait(slot)) write_out_channel_file(slot);
    return f.at_end || host_past_size(slot) == 1 ? -1 : 0;
}

int32_t begin_value_read(int32_t file_number) {
    if (file_number < 0) return network_slot;
    if (channel_lookup(file_number) != channel_open) {
        rt_error(52);
        return no_value_slot;
    }
    int32_t slot = channel_slot(file_number);
    // Here the mode test comes before the permission test.
    if (host_record(slot).channel.mode != mode_input) {
        rt_error(54);
        return no_value_slot;
    }
    if (!host_record(slot).can_read) {
        rt_error(75);
        return no_value_slot;
    }
    bool ready = read_must_wait(slot) ? write_out_channel_file(slot) : pending_error == 0;
    return ready ? slot : no_value_slot;
}

void channel_read_text(int32_t file_number, rt_string* destination) {
    if (pending_error) return;
    int32_t slot = begin_value_read(file_number);
    if (slot == no_value_slot) return;
    int32_t c = skip_blanks_and_tabs(slot);
    if (c == read_failed) return;
    if (c == end_of_data) return assign_past_end(destination);
    std::string text;
    c = c == '"' ? read_quoted(slot, text) : read_unquoted(slot, c, text);
    if (skip_rest_of_field(slot, c) == read_failed) return;
    assign_bytes(destination, text);
}
