// Reading text from file channels: lines with every line-end form, the end-of-file
// byte 26, the end-of-file test, and the numeric field reader with its field ends.
// The rules are those of one host read per byte, and each has one home here. They
// read through a channel_cursor, which takes the bytes the file's cache
// holds at the channel's position from memory and hands what it took back to the file
// layer in one step; what the cache cannot show goes through slot_read.
#include "runtime/core/error_numbers.h"
#include "runtime/core/flags.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/byte_words.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/read_number_field.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/number_field_scan.h"
#include "runtime/strings/type_words.h"

#include <algorithm>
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

// One byte through slot_read: what the cache cannot show, the end of the file,
// failures, and the byte 26, which ends the file wherever it stands. It is never
// delivered, and stepping back over it makes every later read meet it again.
[[gnu::noinline]] int32_t read_byte_from_host(int32_t slot) {
    uint8_t byte = 0;
    int32_t code = slot_read(slot, at_position, &byte, 1);
    if (code == host_end_of_file) return end_of_data; // at_end is set by slot_read
    if (code != host_ok) {
        rt_error(transfer_error_number(code));
        return read_failed;
    }
    if (byte != end_of_file_byte) return byte;
    slot_seek(slot, slot_position(slot) - 1);
    slot_set_at_end(slot, true);
    return end_of_data;
}

// A channel's bytes as its readers take them, one at a time: the bytes slot_peek shows
// at the slot's position, taken here in memory and handed back with slot_take when the
// reader is done or must go the long way (settle). The shortcut of each read is the
// first line of next(); everything else is next_the_long_way. No other call may touch
// the slot while a cursor holds bytes it has not settled.
struct channel_cursor {
    int32_t slot;
    const uint8_t* start = nullptr; // the first byte not yet handed back
    const uint8_t* at = nullptr;
    const uint8_t* end = nullptr;

    explicit channel_cursor(int32_t s) : slot(s) { show(slot_peek(s)); }
    channel_cursor(const channel_cursor&) = delete;
    channel_cursor& operator=(const channel_cursor&) = delete;
    ~channel_cursor() { settle(); }

    void show(slot_bytes bytes) {
        start = at = bytes.bytes;
        end = bytes.bytes + bytes.count;
    }
    // The bytes taken so far go back to the file layer: the position moves over them.
    void settle() {
        if (at != start) show(slot_take(slot, at - start));
    }
    // The cached bytes ahead, none of them taken yet; more are asked for only when
    // none are left.
    std::string_view ahead() {
        if (at == end) {
            settle();
            show(slot_peek(slot));
        }
        return {reinterpret_cast<const char*>(at), static_cast<size_t>(end - at)};
    }
    void take(int64_t count) { at += count; }

    // One byte: 0-255, end_of_data or read_failed (reported).
    int32_t next() {
        if (at != end && *at != end_of_file_byte) return *at++;
        return next_the_long_way();
    }
    [[gnu::noinline]] int32_t next_the_long_way() {
        settle();
        show(slot_peek(slot)); // fills the cache when it can
        if (at != end && *at != end_of_file_byte) return *at++;
        int32_t c = read_byte_from_host(slot);
        show({});
        return c;
    }
    // Steps back over the byte just read; the cache mostly still shows it.
    void step_back() {
        if (at != start) {
            --at;
            return;
        }
        slot_seek(slot, slot_position(slot) - 1);
        show({});
    }
};

// The line-end rule, after the line-end byte `first`: the other byte of a pair is
// taken, and the byte after the line end is looked at, so that the end of the file is
// seen at once.
[[gnu::always_inline]] inline void end_line(channel_cursor& bytes, int32_t first) {
    int32_t c = bytes.next();
    if (c < 0) return;
    if (is_line_end(c) && c != first) {
        // CR LF or LF CR: one line end. Look at the byte after it.
        c = bytes.next();
        if (c < 0) return;
    }
    bytes.step_back();
}

// The field-end rule, after the scan stopped at `stopping`: the rest of the field and
// its separator are skipped.
[[gnu::always_inline]] inline void end_field(channel_cursor& bytes, int32_t stopping) {
    int32_t c = stopping;
    for (;;) {
        if (is_line_end(c)) return end_line(bytes, c);
        if (c == ',' || c < 0) return; // a comma is consumed with the field
        if (c == ' ') {
            int32_t next = bytes.next();
            if (next < 0) return;
            if (next != ' ' && next != ',' && !is_line_end(next)) {
                bytes.step_back(); // it begins the next field
                return;
            }
            c = next;
            continue;
        }
        // The rest of a field that is no number is skipped: a tab is no separator.
        c = bytes.next();
    }
}

// Whether any byte of the word is below `limit` (at most 128): the high bit of a byte
// of the result is set where a byte is below it, and perhaps after it in memory
// (a borrow), never where none is.
[[gnu::always_inline]] inline bool any_byte_below(uint64_t word, uint8_t limit) {
    constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    return ((word - ones * limit) & ~word & highs) != 0;
}

// Where the first CR, LF or end-of-file byte stands among `count` bytes, or `count`
// when none does: looked for eight bytes at a time, which makes a line read of the
// converter's work files about twice as fast as a byte loop (files_bench). A word
// whose bytes are all above the three (no control byte, as in nearly all of a
// model's text) is passed after one test: the 3.25M line reads of a cut of the 1M
// quads of tests/bench/floor_bench.sh (250k of its faces) take 989M instructions
// instead of 1,086M (callgrind).
[[gnu::always_inline]] inline int64_t line_end_in(const uint8_t* bytes, int64_t count) {
    int64_t n = 0;
    for (; n + 8 <= count; n += 8) {
        uint64_t word = load_word(bytes + n);
        if (!any_byte_below(word, end_of_file_byte + 1)) continue;
        uint64_t found =
            bytes_equal(word, 13) | bytes_equal(word, 10) | bytes_equal(word, end_of_file_byte);
        if (found != 0) return n + (std::countr_zero(found) >> 3); // the lowest address first
    }
    while (n < count && bytes[n] != 13 && bytes[n] != 10 && bytes[n] != end_of_file_byte) ++n;
    return n;
}

void assign_bytes(rt_string* destination, std::string_view bytes) {
    rt_string* value = string_new(static_cast<int64_t>(bytes.size()), true);
    if (!bytes.empty()) std::memcpy(value->text, bytes.data(), bytes.size());
    string_assign(destination, value);
}

void assign_past_end(rt_string* destination) {
    string_assign(destination, empty_string);
    rt_error(error_input_past_end_of_file);
}

// The bytes of one line as they are gathered. A line that outgrows the limit or the
// memory is dropped, and its remaining bytes are only counted.
struct line_gather {
    std::string& line;
    bool took_any = false;
    bool too_long = false;

    void add(std::string_view bytes) {
        if (bytes.empty()) return;
        took_any = true;
        if (too_long) return;
        if (static_cast<int64_t>(line.size() + bytes.size()) > longest_line) return drop();
        try {
            line.append(bytes);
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
int32_t gather_line(channel_cursor& bytes, line_gather& gather) {
    for (int64_t since_check = 0;;) {
        std::string_view run = bytes.ahead();
        auto n = line_end_in(reinterpret_cast<const uint8_t*>(run.data()),
                             static_cast<int64_t>(run.size()));
        gather.add(run.substr(0, static_cast<size_t>(n)));
        bytes.take(n);
        if (n == static_cast<int64_t>(run.size()) || run[static_cast<size_t>(n)] == 26) {
            // Nothing cached, or the byte 26: the long way, which meets what is there.
            int32_t c = bytes.next();
            if (c < 0 || is_line_end(c)) return c;
            char byte = static_cast<char>(c);
            gather.add({&byte, 1});
            n += 1;
        } else {
            return bytes.next(); // the line-end byte
        }
        since_check += n;
        if (since_check >= stop_check_bytes) {
            since_check = 0;
            if (stop_requested.load(std::memory_order_relaxed)) return read_stopped;
        }
    }
}

// The line reader. Most lines lie whole in the cache with their line-end byte: such a
// line is assigned from there, as any string is, before its line end is finished
// (which may fill the cache anew). Any other line is gathered. Gathering every line,
// Sterngarten converts in 3,323M instructions instead of 1,008M (callgrind) and 158 ms
// instead of 61 (medians of 7 runs taking turns, pinned).
[[gnu::always_inline]] inline void read_text_line(channel_cursor& bytes, rt_string* destination) {
    std::string_view run = bytes.ahead();
    auto length =
        line_end_in(reinterpret_cast<const uint8_t*>(run.data()), static_cast<int64_t>(run.size()));
    if (length < static_cast<int64_t>(run.size()) && run[static_cast<size_t>(length)] != 26) {
        rt_string whole = string_view_descriptor(run.data(), static_cast<int32_t>(length));
        string_assign(destination, &whole);
        bytes.take(length);
        return end_line(bytes, bytes.next());
    }
    static std::string line; // reused, so that a line costs no allocation of its own
    line.clear();
    line_gather gather{line};
    int32_t c = gather_line(bytes, gather);
    // After a failed read the destination keeps its value; the bytes are gone.
    if (c == read_failed || c == read_stopped) return;
    if (c == end_of_data && !gather.took_any) return assign_past_end(destination);
    if (is_line_end(c)) end_line(bytes, c);
    bytes.settle();
    if (gather.too_long) {
        // The rest of the line is skipped: the next read takes the next line.
        rt_error(error_out_of_string_space);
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
    while ((code = slot_read(slot, at_position, &byte, 1)) == host_ok && byte != 10)
        line.push_back(static_cast<char>(byte));
    if (code != host_ok && code != host_end_of_file) {
        rt_error(transfer_error_number(code));
        return;
    }
    if (code == host_end_of_file && line.empty()) return assign_past_end(destination);
    if (code == host_ok && !line.empty() && line.back() == '\r') line.pop_back();
    assign_bytes(destination, line);
}

// The numeric field scan's source: a channel's cursor, which shows the bytes the cache
// holds, so that a field in the cache is read there (the scan's first branch).
struct cursor_source {
    channel_cursor& bytes;
    std::string_view ahead() { return bytes.ahead(); }
    void take(int64_t count) { bytes.take(count); }
    int32_t next() { return bytes.next(); }
    void finish(int32_t stopping) { end_field(bytes, stopping); }
};
} // namespace

int64_t plain_index_statement(const uint8_t* bytes, int64_t count, int32_t fields,
                              int32_t* values) {
    const uint8_t* end = bytes + count;
    const uint8_t* at = bytes;
    auto is_digit = [](uint8_t c) { return static_cast<uint8_t>(c - '0') < 10; };
    int32_t found[plain_statement_fields];
    if (fields < 1 || fields > plain_statement_fields) return 0;
    for (int32_t i = 0; i < fields; ++i) {
        // Each field is looked at a word at a time, with its ends after it.
        if (end - at < 16) return 0;
        uint64_t word = load_word(at);
        int digits = leading_digits(word);
        if (digits == 0) return 0;
        uint32_t value = digits_value(word, digits);
        if (digits == 8 && is_digit(at[8])) {
            if (is_digit(at[9])) return 0; // ten digits may not fit
            value = value * 10 + static_cast<uint32_t>(at[8] - '0');
            digits = 9;
        }
        at += digits;
        found[i] = static_cast<int32_t>(value);
        if (i + 1 < fields) {
            if (at[0] != ' ' || !is_digit(at[1])) return 0;
            at += 1;
        } else {
            if (at[0] != 13 || at[1] != 10 || at[2] == end_of_file_byte) return 0;
            at += 2;
        }
    }
    std::copy_n(found, fields, values);
    return at - bytes;
}

int32_t channel_read_byte(int32_t slot) {
    channel_cursor bytes(slot);
    return bytes.next();
}

void finish_field(int32_t slot, int32_t stopping) {
    channel_cursor bytes(slot);
    end_field(bytes, stopping);
}

void channel_read_line(int32_t file_number, rt_string* destination) {
    if (pending_error) return;
    if (channel_lookup(file_number) != channel_open) {
        rt_error(error_bad_file_name_or_number);
        return;
    }
    int32_t slot = channel_slot(file_number);
    uint8_t mode = channel_of(file_number).mode;
    // Bytes the cache shows mean that the slot reads and that nothing waits: most
    // line reads go straight on. Sterngarten converts in 1,011M instructions instead
    // of 1,029M (callgrind), the 2M-triangle grid of tests/bench/floor_bench.sh in
    // 0.94 s instead of 0.97 (medians of 7 runs taking turns, pinned).
    if (mode == mode_input) {
        channel_cursor bytes(slot);
        if (!bytes.ahead().empty()) return read_text_line(bytes, destination);
    }
    // The permission test comes first, so a line read from an output channel is 75.
    bool can_read = slot_can_read(slot);
    if (can_read && !ready_to_read(slot)) return;
    if (!can_read) {
        rt_error(error_path_file_access);
    } else if (mode == mode_input) {
        channel_cursor bytes(slot);
        read_text_line(bytes, destination);
    } else if (mode == mode_binary) {
        read_binary_line(slot, destination);
    } else {
        rt_error(error_bad_file_mode);
    }
}

int32_t channel_at_eof(int32_t file_number) {
    // Answers even while an error is pending, so that a loop that reads until the
    // end can still end after a failed read.
    if (channel_lookup(file_number) != channel_open) {
        rt_error(error_bad_file_name_or_number);
        return 0;
    }
    int32_t slot = channel_slot(file_number);
    if (channel_of(file_number).mode != mode_input) return slot_at_end(slot) == 1 ? -1 : 0;
    // For input, the size comparison sees the end as soon as the last line is read.
    if (int32_t seen = slot_end_seen(slot); seen >= 0) return seen == 1 ? -1 : 0;
    if (slot_read_needs_write_out(slot)) write_out_channel_file(slot);
    return slot_at_end(slot) == 1 || slot_past_size(slot) == 1 ? -1 : 0;
}

namespace {
// The checks of begin_value_read; `shown` tells that the cache shows bytes at the
// channel's position, which means that the slot reads and that nothing waits.
int32_t checked_value_slot(int32_t file_number, bool* shown = nullptr) {
    if (file_number < 0) return network_slot;
    if (channel_lookup(file_number) != channel_open) {
        rt_error(error_bad_file_name_or_number);
        return no_value_slot;
    }
    int32_t slot = channel_slot(file_number);
    // Here the mode test comes before the permission test.
    if (channel_of(file_number).mode != mode_input) {
        rt_error(error_bad_file_mode);
        return no_value_slot;
    }
    // The cache's bytes answer the remaining checks: Sterngarten converts in 1,008M
    // instructions instead of 1,012M (callgrind), the 2M-triangle grid of
    // tests/bench/floor_bench.sh in 0.92 s instead of 0.95 (7 runs taking turns).
    if (shown && *shown) return slot;
    if (!slot_can_read(slot)) {
        rt_error(error_path_file_access);
        return no_value_slot;
    }
    return ready_to_read(slot) ? slot : no_value_slot;
}
} // namespace

int32_t begin_value_read(int32_t file_number) {
    return checked_value_slot(file_number);
}

long double read_number_field(int32_t file_number, uint32_t type_word) {
    if (pending_error) return 0;
    int32_t slot = begin_value_read(file_number);
    if (slot == no_value_slot) return 0;
    channel_cursor bytes(slot);
    cursor_source source{bytes};
    return scan_number_from(source, type_word);
}

// Flattened: the cursor, the scan and the field end inlined into one loop read a
// statement of six numbers in 0.124 s for 2 million against 0.140 s (files_bench).
[[gnu::flatten]] int32_t read_number_fields(int32_t file_number, uint32_t type_word,
                                            long double* values, int32_t count) {
    if (pending_error || count <= 0) return 0;
    // The channel is checked as read_number_field checks it before each field; it
    // gives the same answer again until a field leaves an error, which ends the reads.
    bool open = file_number >= 1 && file_number <= channel_numbers.size &&
                channel_numbers.slots[file_number] >= 0;
    channel_cursor bytes(open ? channel_slot(file_number) : network_slot);
    bool shown = !bytes.ahead().empty();
    int32_t slot = checked_value_slot(file_number, &shown);
    if (slot == no_value_slot) {
        values[0] = 0;
        return 1;
    }
    // The writer's statements of six indices, whole in the cache, read at once: a face
    // of Sterngarten's index lists is read in 640 instructions instead of 1,490
    // (callgrind), and the grid converts in 1.08 s instead of 1.18 s
    // (tests/bench/floor_bench.sh's models).
    if (shown && type_word == int32_type_word) {
        std::string_view ahead = bytes.ahead();
        int32_t whole[plain_statement_fields];
        if (int64_t taken =
                plain_index_statement(reinterpret_cast<const uint8_t*>(ahead.data()),
                                      static_cast<int64_t>(ahead.size()), count, whole)) {
            bytes.take(taken);
            std::copy_n(whole, count, values);
            return count;
        }
    }
    cursor_source source{bytes};
    int32_t read = 0;
    while (read < count) {
        scan_number_into(source, type_word, values[read++]);
        if (pending_error) break;
    }
    return read;
}
