// Printing to file channels: each print item (text, blanks, line end) as one buffered
// write, the items of a statement together in place where they join the bytes waiting
// to go out, and the channel's print column with its 14-column zones. Each buffered item is
// remembered until its bytes are out, so that a failed write-out can leave the column where the
// unbuffered print would have left it.
#include "runtime/files/byte_words.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/host_file.h"
#include "runtime/files/host_file_cache.h"
#include "runtime/files/host_file_table.h"
#include "runtime/files/text_io.h"
#include "runtime/frame/rt_error.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int64_t zone_width = 14;

// Where one buffered item's bytes lie in the file, and the print column before it and
// after its text and blanks.
struct print_item {
    int64_t start, text_end, blanks_end, end;
    int64_t column_before, column_after_blanks;
};

std::vector<std::vector<print_item>> logs; // by slot
std::string item_bytes;                    // reused for every item

std::vector<print_item>& log_of(int32_t slot) {
    if (logs.size() <= static_cast<size_t>(slot)) logs.resize(static_cast<size_t>(slot) + 1);
    return logs[static_cast<size_t>(slot)];
}

// A carriage return starts the line again; a line feed alone does not move the column.
[[gnu::noinline]] int64_t column_after_any(int64_t column, std::string_view text) {
    if (!std::memchr(text.data(), 13, text.size()) && !std::memchr(text.data(), 10, text.size()))
        return column + static_cast<int64_t>(text.size());
    for (char c : text) {
        auto byte = static_cast<uint8_t>(c);
        if (byte == 13)
            column = 1;
        else if (byte != 10)
            ++column;
    }
    return column;
}

// Whether the text holds CR or LF, looked at a word at a time: words that overlap
// where the length is not a multiple of eight, and three bytes of a text below four.
[[gnu::always_inline]] inline bool holds_line_byte(std::string_view text) {
    const char* bytes = text.data();
    size_t n = text.size();
    auto holds = [](uint64_t word) { return (bytes_equal(word, 13) | bytes_equal(word, 10)) != 0; };
    if (n >= 8) {
        bool found = holds(load_word(bytes + n - 8));
        for (size_t at = 0; at + 8 <= n; at += 8) found |= holds(load_word(bytes + at));
        return found;
    }
    if (n >= 4) return holds(load_word(bytes, 4) | load_word(bytes + n - 4, 4) << 32);
    if (n == 0) return false;
    // Three looks, at the first, middle and last byte, cover every byte of 1 to 3.
    uint64_t word = uint64_t{uint8_t(bytes[0])} | uint64_t{uint8_t(bytes[n / 2])} << 8 |
                    uint64_t{uint8_t(bytes[n - 1])} << 16 | uint64_t{0x2020202020} << 24;
    return holds(word);
}

// Most texts are short and hold neither byte: they move the column by their length.
[[gnu::always_inline]] inline int64_t column_after(int64_t column, std::string_view text) {
    if (text.size() > 64 || holds_line_byte(text)) return column_after_any(column, text);
    return column + static_cast<int64_t>(text.size());
}

// The blanks behind the text; `column` moves over them. next_zone always writes at
// least one blank and ends at the start of a zone.
int64_t blanks_after(int64_t& column, bool trailing_blank, bool next_zone) {
    int64_t blanks = 0;
    if (trailing_blank) ++blanks, ++column;
    if (!next_zone) return blanks;
    ++blanks, ++column;
    int64_t into_zone = (column - 1) % zone_width;
    if (into_zone != 0) {
        blanks += zone_width - into_zone;
        column += zone_width - into_zone;
    }
    return blanks;
}

// The column that the unbuffered print of the item leaves when its bytes stopped at
// `stopped_at`: unchanged unless its text went out whole, and then past its blanks.
int64_t column_where_stopped(const print_item& item, int64_t stopped_at) {
    return stopped_at < item.text_end ? item.column_before : item.column_after_blanks;
}
} // namespace

void settle_failed_prints(int32_t slot, int64_t stopped_at) {
    std::vector<print_item>& log = log_of(slot);
    // The latest item holding the byte where the write stopped is the one that
    // failed; the items after it never happened.
    for (size_t i = log.size(); i-- > 0;) {
        const print_item& item = log[i];
        if (stopped_at < item.start || stopped_at >= item.end) continue;
        host_record(slot).channel.column = column_where_stopped(item, stopped_at);
        break;
    }
    log.clear();
}

namespace {
// The slot that file_number prints to, or -1 after reporting why it cannot.
int32_t print_slot(int32_t file_number) {
    if (channel_lookup(file_number) != channel_open) {
        rt_error(52);
        return -1;
    }
    int32_t slot = channel_slot(file_number);
    if (host_record(slot).channel.mode != mode_output) {
        rt_error(54);
        return -1;
    }
    if (!host_record(slot).can_write) {
        rt_error(75);
        return -1;
    }
    return slot;
}

// One item's bytes: the text, its blanks and the line end. Every printed byte is put
// together here.
[[gnu::always_inline]] inline uint8_t* put_item(uint8_t* out, std::string_view text, int64_t blanks,
                                                bool line_end) {
    // Most items are a few bytes (a number, a separator): a call would cost more.
    if (text.size() <= 16)
        for (char c : text) *out++ = static_cast<uint8_t>(c);
    else
        out = static_cast<uint8_t*>(std::memcpy(out, text.data(), text.size())) + text.size();
    for (int64_t b = 0; b < blanks; ++b) *out++ = ' ';
    if (line_end) *out++ = 13, *out++ = 10;
    return out;
}

// The log entries of items printed one after another from the slot's position and
// column, as printing them one by one makes them, with each item's blanks; their bytes
// come to `total`. Every log entry is made here.
void plan_items(int32_t slot, const print_piece* items, int32_t count, print_item* entries,
                int64_t* blanks, int64_t* total) {
    int64_t column = host_record(slot).channel.column;
    int64_t start = host_record(slot).position;
    int64_t at = start;
    for (int32_t i = 0; i < count; ++i) {
        const print_piece& item = items[i];
        int64_t before = column;
        column = column_after(column, item.text);
        auto text_length = static_cast<int64_t>(item.text.size());
        blanks[i] = blanks_after(column, item.trailing_blank, item.next_zone);
        int64_t length = text_length + blanks[i] + (item.line_end ? 2 : 0);
        entries[i] = {at,          at + text_length, at + text_length + blanks[i],
                      at + length, before,           column};
        at += length;
        if (item.line_end) column = 1;
    }
    *total = at - start;
}

// An item of at most this many bytes is put together on the stack.
constexpr int64_t short_item = 256;

// One item through host_write_buffered, which writes out what stands in its way (or
// sends an item longer than the buffer straight to the system). False after reporting
// a failure: the column is then where the unbuffered print would have left it.
bool print_one(int32_t slot, const print_piece& item, const print_item& entry, int64_t blanks) {
    int64_t total = entry.end - entry.start;
    uint8_t short_bytes[short_item];
    uint8_t* bytes = short_bytes;
    if (total > short_item) {
        item_bytes.resize(static_cast<size_t>(total));
        bytes = reinterpret_cast<uint8_t*>(item_bytes.data());
    }
    put_item(bytes, item.text, blanks, item.line_end);
    file_channel& channel = host_record(slot).channel;
    int32_t code = host_write_buffered(slot, bytes, total);
    if (item_bytes.capacity() > (size_t{1} << 20)) std::string().swap(item_bytes);
    if (code != host_ok) {
        channel.column = column_where_stopped(entry, host_position(slot));
        // Earlier bytes that failed on their way out: that print's error is this one's.
        write_out_channel_file(slot);
        rt_error(transfer_error_number(code));
        return false;
    }
    int64_t pending_from = host_pending_from(slot);
    std::vector<print_item>& log = log_of(slot);
    // An item that begins the buffer follows bytes that are out: forget their items.
    // An item whose bytes went straight out needs no entry.
    if (pending_from == entry.start) log.clear();
    if (pending_from >= 0 && total > 0) log.push_back(entry);
    channel.column = item.line_end ? 1 : entry.column_after_blanks;
    return true;
}
} // namespace

void channel_print(int32_t file_number, rt_string* text, bool trailing_blank, bool next_zone,
                   bool line_end) {
    print_piece item{view_of(text), trailing_blank, next_zone, line_end};
    channel_print_items(file_number, &item, 1);
}

void channel_print_items(int32_t file_number, const print_piece* items, int32_t count) {
    // Negative numbers are network channels; no item is no print at all.
    if (pending_error || file_number < 0 || count <= 0) return;
    int32_t slot = print_slot(file_number);
    if (slot < 0) return;
    // Items that join the bytes waiting in the buffer go in as one write, in place: no
    // write-out could have fallen between them, and their log entries are still
    // wanted. Otherwise they go one by one, each as a print that may write out.
    constexpr int32_t most_together = 16;
    for (int32_t first = 0; first < count && pending_error == 0; first += most_together) {
        int32_t group = std::min(count - first, most_together);
        const print_piece* pieces = items + first;
        print_item entries[most_together];
        int64_t blanks[most_together];
        int64_t total = 0;
        plan_items(slot, pieces, group, entries, blanks, &total);
        if (uint8_t* room = append_room(slot, total)) {
            for (int32_t i = 0; i < group; ++i)
                room = put_item(room, pieces[i].text, blanks[i], pieces[i].line_end);
            append_commit(slot, total);
            std::vector<print_item>& log = log_of(slot);
            for (int32_t i = 0; i < group; ++i)
                if (entries[i].end > entries[i].start) log.push_back(entries[i]);
            host_record(slot).channel.column =
                pieces[group - 1].line_end ? 1 : entries[group - 1].column_after_blanks;
            continue;
        }
        for (int32_t i = 0; i < group; ++i)
            if (!print_one(slot, pieces[i], entries[i], blanks[i])) return;
    }
}
