// Reading text from file channels: lines with every line-end form, the end-of-file
// byte 26, the end-of-file test, and the byte source and field ends of the numeric
// field reader. The rules are those of one host read per byte; where the host layer
// has the bytes in memory they are taken from there a run at a time.
#include "runtime/files/byte_words.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/host_file.h"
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
// Besides the results of channel_read_byte: the program is being stopped.
constexpr int32_t read_stopped = -3;
// A run of cached bytes ended without ending the line.
constexpr int32_t line_goes_on = -4;

bool is_line_end(int32_t c) {
    return c == 13 || c == 10;
}

bool ends_run(uint8_t byte) {
    return byte == 13 || byte == 10 || byte == end_of_file_byte;
}

// Steps back over the byte just read; the host layer still has it in memory.
void step_back(int32_t slot) {
    if (!host_window_step_back(slot)) host_seek(slot, host_position(slot) - 1);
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

// The bytes of one line as they are read. A line that outgrows the limit or the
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

// Takes the bytes that the host layer holds in memory up to the first line end or
// end-of-file byte; returns that byte's result, or line_goes_on when the run holds none.
int32_t take_cached_run(int32_t slot, const uint8_t* bytes, int64_t run, line_gather& gather) {
    int64_t n = 0;
    while (n < run && !ends_run(bytes[n])) ++n;
    gather.add(bytes, n);
    if (n > 0) host_consume(slot, n);
    if (n == run) return line_goes_on;
    if (bytes[n] == end_of_file_byte) return channel_read_byte(slot); // meets it as ever
    host_consume(slot, 1);
    return bytes[n];
}

// Reads a line's bytes up to the byte that ends it, which it returns: 13, 10,
// end_of_data, read_failed, or read_stopped when the program is being stopped (the
// window closed or Break) in the middle of a long line.
int32_t gather_line(int32_t slot, line_gather& gather) {
    int64_t since_check = 0;
    for (;;) {
        const uint8_t* bytes = nullptr;
        int64_t run = host_cached_run(slot, &bytes);
        if (run > 0) {
            int32_t c = take_cached_run(slot, bytes, run, gather);
            if (c != line_goes_on) return c;
        } else {
            int32_t c = channel_read_byte(slot);
            if (c < 0 || is_line_end(c)) return c;
            auto byte = static_cast<uint8_t>(c);
            gather.add(&byte, 1);
            run = 1;
        }
        since_check += run;
        if (since_check >= stop_check_bytes) {
            since_check = 0;
            if (stop_requested.load(std::memory_order_relaxed)) return read_stopped;
        }
    }
}

// The line when the cached run at the slot holds it whole, ended by CR or LF: its
// bytes go from the cache into the destination. False, with nothing done, for any
// other line.
// Where the first CR, LF or end-of-file byte stands in the run, or `run` when none:
// looked for eight bytes at a time.
int64_t run_end(const uint8_t* bytes, int64_t run) {
    int64_t n = 0;
    for (; n + 8 <= run; n += 8) {
        uint64_t word = load_word(bytes + n);
        uint64_t found =
            bytes_equal(word, 13) | bytes_equal(word, 10) | bytes_equal(word, end_of_file_byte);
        if (found != 0) return n + (std::countr_zero(found) >> 3); // the lowest address first
    }
    while (n < run && !ends_run(bytes[n])) ++n;
    return n;
}

// How many bytes after the line-end byte at bytes[n] finish_line_end would take when
// the run shows them and the byte it looks at after them: 0 or 1. -1 when the run
// does not show enough, or shows the end-of-file byte, whose reading does more.
int64_t line_end_rest(const uint8_t* bytes, int64_t n, int64_t run) {
    uint8_t first = bytes[n];
    if (n + 1 >= run || bytes[n + 1] == end_of_file_byte) return -1;
    bool pair = is_line_end(bytes[n + 1]) && bytes[n + 1] != first;
    if (!pair) return 0; // looked at and stepped back over
    if (n + 2 >= run || bytes[n + 2] == end_of_file_byte) return -1;
    return 1;
}

bool read_cached_line(int32_t slot, rt_string* destination) {
    const uint8_t* bytes = nullptr;
    int64_t run = 0;
    if (host_window_ready(slot)) {
        bytes = host_record(slot).window.next;
        run = host_record(slot).window.end - bytes;
    } else {
        run = host_cached_run(slot, &bytes);
    }
    int64_t n = run_end(bytes, run);
    if (n == run || bytes[n] == end_of_file_byte) return false;
    // Assigned as from any other string: a line no longer than the value before it
    // goes into that value's place. The bytes are taken before the line end is
    // finished, which may fill the cache anew.
    rt_string line = string_view_descriptor(bytes, static_cast<int32_t>(n));
    int32_t c = bytes[n];
    int64_t rest = line_end_rest(bytes, n, run);
    string_assign(destination, &line);
    if (rest >= 0) {
        host_window_take(slot, n + 1 + rest);
        return true;
    }
    host_window_take(slot, n + 1);
    finish_line_end(slot, c);
    return true;
}

void read_text_line(int32_t slot, rt_string* destination) {
    if (read_cached_line(slot, destination)) return;
    static std::string line; // reused, so that a line costs no allocation of its own
    line.clear();
    line_gather gather{line};
    int32_t c = gather_line(slot, gather);
    // After a failed read the destination keeps its value; the bytes are gone.
    if (c == read_failed || c == read_stopped) return;
    if (c == end_of_data && !gather.took_any) return assign_past_end(destination);
    if (is_line_end(c)) finish_line_end(slot, c);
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
        c = channel_read_byte(slot);
    } while (c == ' ' || c == '\t');
    return c;
}

// The text between quotes; returns the byte after the closing quote.
int32_t read_quoted(int32_t slot, std::string& text) {
    int32_t c = channel_read_byte(slot);
    while (c >= 0 && c != '"') {
        text.push_back(static_cast<char>(c));
        c = channel_read_byte(slot);
    }
    return c == '"' ? channel_read_byte(slot) : c;
}

// The text up to a comma or line end, less trailing blanks and tabs; returns the byte
// that ended it.
int32_t read_unquoted(int32_t slot, int32_t c, std::string& text) {
    while (c >= 0 && c != ',' && !is_line_end(c)) {
        text.push_back(static_cast<char>(c));
        c = channel_read_byte(slot);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    return c;
}

// Skips up to and including the next comma or line end.
int32_t skip_rest_of_field(int32_t slot, int32_t c) {
    while (c >= 0 && c != ',' && !is_line_end(c)) c = channel_read_byte(slot);
    if (is_line_end(c)) finish_line_end(slot, c);
    return c;
}
} // namespace

int32_t channel_read_byte_uncached(int32_t slot) {
    const uint8_t* cached = nullptr;
    if (host_cached_run(slot, &cached) > 0 && cached[0] != end_of_file_byte) {
        host_consume(slot, 1);
        return cached[0];
    }
    uint8_t byte = 0;
    int32_t code = host_read(slot, at_position, &byte, 1);
    if (code == host_end_of_file) return end_of_data; // at_end is set by the host layer
    if (code != host_ok) {
        rt_error(transfer_error_number(code));
        return read_failed;
    }
    if (byte != end_of_file_byte) return byte;
    // The byte 26 ends the file wherever it stands. It is never delivered, and
    // stepping back over it makes every later read meet it again.
    step_back(slot);
    host_record(slot).at_end = 1;
    return end_of_data;
}

void finish_line_end(int32_t slot, int32_t first) {
    int32_t c = channel_read_byte(slot);
    if (c < 0) return;
    if (is_line_end(c) && c != first) {
        // CR LF or LF CR: one line end. Look at the byte after it.
        c = channel_read_byte(slot);
        if (c < 0) return;
    }
    step_back(slot);
}

void channel_read_line(int32_t file_number, rt_string* destination) {
    if (pending_error) return;
    if (channel_lookup(file_number) != channel_open) {
        rt_error(52);
        return;
    }
    int32_t slot = channel_slot(file_number);
    const host_file& f = host_record(slot);
    // The permission test comes first, so a line read from an output channel is 75. A
    // ready window tells that the file has nothing pending.
    bool nothing_pending = !host_write_failed() && host_window_ready(slot);
    if (f.can_read && !nothing_pending && !write_out_channel_file(slot)) return;
    if (!f.can_read)
        rt_error(75);
    else if (f.channel.mode == mode_input)
        read_text_line(slot, destination);
    else if (f.channel.mode == mode_binary)
        read_binary_line(slot, destination);
    else
        rt_error(54);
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
    // A window that holds the next byte tells that the file has nothing pending and
    // goes on past the position: only the flag can tell the end then.
    if (f.channel.mode == mode_input && !host_write_failed() && host_window_before_size(slot))
        return f.at_end ? -1 : 0;
    // For input, the size comparison sees the end as soon as the last line is read.
    if (f.channel.mode == mode_input) write_out_channel_file(slot);
    bool at_end = f.at_end || (f.channel.mode == mode_input && host_past_size(slot) == 1);
    return at_end ? -1 : 0;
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
    // A ready window tells that the file has nothing pending.
    if (pending_error == 0 && !host_write_failed() && host_window_ready(slot)) return slot;
    if (!write_out_channel_file(slot)) return no_value_slot;
    return slot;
}

void finish_field(int32_t slot, int32_t stopping) {
    int32_t c = stopping;
    for (;;) {
        if (is_line_end(c)) return finish_line_end(slot, c);
        if (c == ',' || c < 0) return; // a comma is consumed with the field
        if (c == ' ') {
            int32_t next = channel_read_byte(slot);
            if (next < 0) return;
            if (next != ' ' && next != ',' && !is_line_end(next)) {
                step_back(slot); // it begins the next field
                return;
            }
            c = next;
            continue;
        }
        // The rest of a field that is no number is skipped: a tab is no separator.
        c = channel_read_byte(slot);
    }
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
