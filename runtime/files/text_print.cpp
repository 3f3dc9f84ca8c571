// Printing to file channels: each print item (text, blanks, line end) as one buffered
// write, and the channel's print column with its 14-column zones. Each buffered item
// is remembered until its bytes are out, so that a failed write-out can leave the
// column where the unbuffered print would have left it.
#include "runtime/core/error_numbers.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/byte_words.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/text_io.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int64_t zone_width = 14;

// The most items a statement noted as one holds.
constexpr int32_t most_noted_together = 6;

// Where buffered bytes lie in the file, with what a failed write-out needs to leave
// the print column where the unbuffered print would have left it: an item, with the
// column before it and after its text and blanks; or a statement of plain items (no
// CR or LF in their texts, a line end after the last alone), noted as one. Each byte
// of such a statement moves the column by one, so its start, the column there and
// where each item's text and blanks end tell what a note of each item would. The
// scene's index lines are such statements: noted item by item, they made a log of
// 1 MB for each 64 KiB the buffer holds, and the conversion of the 1M quads of
// tests/bench/floor_bench.sh peaked at 7.2 MB instead of 6.2 (GNU time).
struct print_item {
    int64_t start, end;
    int64_t column_before;
    int32_t items; // 1: an item (`one`); more: a statement of that many (`bounds`)
    union {
        struct {
            int64_t text_end, blanks_end, column_after_blanks;
        } one;
        uint16_t bounds[most_noted_together][2]; // text end, blanks end, from start
    };
};

print_item item_note(int64_t start, int64_t text_end, int64_t blanks_end, int64_t end,
                     int64_t column_before, int64_t column_after_blanks) {
    print_item note;
    note.start = start, note.end = end, note.column_before = column_before, note.items = 1;
    note.one = {text_end, blanks_end, column_after_blanks};
    return note;
}

std::vector<std::vector<print_item>> logs; // by file number

[[gnu::noinline]] void grow_logs(size_t index) {
    logs.resize(index + 1);
}

// Asked at every print: the growing, done once a file number, is kept out of its way.
// With the one-item note pushed rather than inserted, the 4.5M one-item prints and
// 1M index lines of a cut of the 1M quads of tests/bench/floor_bench.sh (250k of its
// faces) take 2,415M instructions instead of 2,508M (callgrind).
inline std::vector<print_item>& log_of(int32_t file_number) {
    auto index = static_cast<size_t>(file_number);
    if (logs.size() <= index) [[unlikely]]
        grow_logs(index);
    return logs[index];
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

// The column after the text: a carriage return starts the line again; a line feed
// alone does not move the column. Most texts are short and hold neither byte, and
// move the column by their length, which a look at two words tells.
[[gnu::always_inline]] inline int64_t column_after(int64_t column, std::string_view text) {
    if (!holds_line_byte(text)) return column + static_cast<int64_t>(text.size());
    for (char c : text) {
        auto byte = static_cast<uint8_t>(c);
        if (byte == 13)
            column = 1;
        else if (byte != 10)
            ++column;
    }
    return column;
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
int64_t column_where_stopped(const print_item& note, int64_t stopped_at) {
    if (note.items == 1)
        return stopped_at < note.one.text_end ? note.column_before : note.one.column_after_blanks;
    // The statement's item that holds the byte: its bytes run from where the one before
    // it ends to where its blanks end (the last one's to the statement's end).
    int64_t at = stopped_at - note.start, item_start = 0;
    for (int32_t i = 0;; ++i) {
        int64_t text_end = note.bounds[i][0], blanks_end = note.bounds[i][1];
        if (i + 1 == note.items || at < blanks_end)
            return note.column_before + (at < text_end ? item_start : blanks_end);
        item_start = blanks_end;
    }
}
} // namespace

void settle_failed_prints(int32_t file_number, int64_t stopped_at) {
    std::vector<print_item>& log = log_of(file_number);
    // The latest item holding the byte where the write stopped is the one that
    // failed; the items after it never happened.
    for (size_t i = log.size(); i-- > 0;) {
        const print_item& item = log[i];
        if (stopped_at < item.start || stopped_at >= item.end) continue;
        channel_of(file_number).column = column_where_stopped(item, stopped_at);
        break;
    }
    log.clear();
}

namespace {
// The slot that file_number prints to, or -1 after reporting why it cannot.
int32_t print_slot(int32_t file_number) {
    if (channel_lookup(file_number) != channel_open) {
        rt_error(error_bad_file_name_or_number);
        return -1;
    }
    if (channel_of(file_number).mode != mode_output) {
        rt_error(error_bad_file_mode);
        return -1;
    }
    int32_t slot = channel_slot(file_number);
    if (!slot_can_write(slot)) {
        rt_error(error_path_file_access);
        return -1;
    }
    return slot;
}

// An item of at most this many bytes is put together on the stack.
constexpr int64_t short_item = 256;
std::string item_bytes; // reused for every longer item

// Where each item of a statement printed one after another from `at` and the
// channel's column lies, with its blanks; all the items' bytes come to the returned
// total. Every print's entry is made here.
[[gnu::always_inline]] inline int64_t plan_items(const file_channel& channel,
                                                 const print_piece* items, int32_t count,
                                                 int64_t at, print_item* entries, int64_t* blanks) {
    int64_t column = channel.column;
    int64_t start = at;
    for (int32_t i = 0; i < count; ++i) {
        const print_piece& item = items[i];
        int64_t before = column;
        column = column_after(column, item.text);
        auto text_length = static_cast<int64_t>(item.text.size());
        blanks[i] = blanks_after(column, item.trailing_blank, item.next_zone);
        int64_t length = text_length + blanks[i] + (item.line_end ? 2 : 0);
        entries[i] = item_note(at, at + text_length, at + text_length + blanks[i], at + length,
                               before, column);
        at += length;
        if (item.line_end) column = 1;
    }
    return at - start;
}

// One item's bytes at `out`: the text, its blanks and the line end. Every printed byte
// is put together here; returns the end.
[[gnu::always_inline]] inline uint8_t* put_item(uint8_t* out, std::string_view text, int64_t blanks,
                                                bool line_end) {
    copy_bytes(out, text.data(), text.size());
    out += text.size();
    // Most items have no blank or a trailing one: a call would cost more.
    if (blanks == 1)
        *out++ = ' ';
    else if (blanks > 1)
        out = static_cast<uint8_t*>(std::memset(out, ' ', static_cast<size_t>(blanks))) + blanks;
    if (line_end) *out++ = 13, *out++ = 10;
    return out;
}

// One item handed to slot_write_buffered as one write, which writes out what stands in
// its way (or sends an item longer than the buffer straight to the system). False after
// reporting a failure: the column is then where the unbuffered print would have left it.
bool print_one(int32_t slot, file_channel& channel, std::vector<print_item>& log,
               const print_piece& item, int64_t& at) {
    print_item entry;
    int64_t blanks = 0;
    int64_t total = plan_items(channel, &item, 1, at, &entry, &blanks);
    uint8_t short_bytes[short_item];
    uint8_t* bytes = short_bytes;
    if (total > short_item) {
        item_bytes.resize(static_cast<size_t>(total));
        bytes = reinterpret_cast<uint8_t*>(item_bytes.data());
    }
    put_item(bytes, item.text, blanks, item.line_end);
    int64_t pending_from = -1;
    int32_t code = slot_write_buffered(slot, bytes, total, &pending_from);
    if (item_bytes.capacity() > (size_t{1} << 20)) std::string().swap(item_bytes);
    if (code != host_ok) {
        channel.column = column_where_stopped(entry, slot_position(slot));
        // Earlier bytes that failed on their way out: that print's error is this one's.
        write_out_channel_file(slot);
        rt_error(transfer_error_number(code));
        return false;
    }
    // An item that begins the buffer follows bytes that are out: forget their items.
    // An item whose bytes went straight out needs no entry.
    if (pending_from == entry.start) log.clear();
    if (pending_from >= 0 && total > 0) log.push_back(entry);
    channel.column = item.line_end ? 1 : entry.one.column_after_blanks;
    at += total;
    return true;
}

// At most this many items of a statement are put together in one write.
constexpr int32_t most_together = 16;

// The statement's items in one slot_append, where they all join the bytes waiting in
// the buffer: no write-out can fall between them then, so that this is printing them
// one by one. False, with nothing done, where they do not (the items then go one by
// one). Each item is planned, put together and noted in one pass. It earns its place
// on the scene's index lines, six items each: the 2M-triangle grid of
// tests/bench/floor_bench.sh converts in 0.94 s with it against 1.13 s printing each
// item alone (medians of 7 runs taking turns, pinned), Sterngarten in 1,011M
// instructions against 1,231M (callgrind); files_bench: 2 million index lines in
// 0.091 s against 0.146 s.
bool print_together(int32_t slot, file_channel& channel, std::vector<print_item>& log,
                    const print_piece* items, int32_t count, int64_t at) {
    if (count > most_together) return false;
    uint8_t bytes[short_item];
    bytes[0] = 0; // a statement of empty items has no byte to copy
    uint8_t* out = bytes;
    int64_t column = channel.column;
    // A plain statement (see print_item) needs no note of each item, only the bounds
    // of each: decided here, at the top. Its items are put together as plain ones
    // first, and one look for CR and LF over the bytes before the line end (texts and
    // blanks, the blanks being none of them) tells whether every text was plain;
    // otherwise the bytes are put together again below. Taken by every index line of
    // the scene: with its note, Sterngarten converts in 841M instructions instead of
    // 864M (callgrind), and the 1M quads of tests/bench/floor_bench.sh peak 1 MB
    // lower with one note a line. One look instead of one a text: the
    // index lines of 250k of those quads print in 937M instructions instead of 1,068M
    // (callgrind).
    if (count > 1 && count <= most_noted_together) {
        print_item statement;
        statement.start = at, statement.column_before = column, statement.items = count;
        bool plain = true;
        for (int32_t i = 0; plain && i < count; ++i) {
            const print_piece& item = items[i];
            auto text_length = static_cast<int64_t>(item.text.size());
            // What does not fit, or ends a line before the last item, is decided below.
            plain = (out - bytes) + text_length + zone_width + 2 <= short_item &&
                    (!item.line_end || i + 1 == count);
            if (!plain) break;
            column += text_length;
            int64_t blanks = blanks_after(column, item.trailing_blank, item.next_zone);
            auto text_end = static_cast<uint16_t>((out - bytes) + text_length);
            statement.bounds[i][0] = text_end;
            statement.bounds[i][1] = static_cast<uint16_t>(text_end + blanks);
            out = put_item(out, item.text, blanks, item.line_end);
        }
        int64_t before_line_end = plain ? statement.bounds[count - 1][1] : 0;
        plain = plain && !holds_line_byte({reinterpret_cast<const char*>(bytes),
                                           static_cast<size_t>(before_line_end)});
        if (plain) {
            if (!slot_append(slot, bytes, out - bytes)) return false;
            statement.end = at + (out - bytes);
            if (statement.end > statement.start) log.push_back(statement);
            channel.column = items[count - 1].line_end ? 1 : column;
            return true;
        }
        out = bytes, column = channel.column;
    }
    print_item entries[most_together];
    int32_t noted = 0;
    for (int32_t i = 0; i < count; ++i) {
        const print_piece& item = items[i];
        auto text_length = static_cast<int64_t>(item.text.size());
        // The text, at most a zone's blanks and the line end must fit.
        if ((out - bytes) + text_length + zone_width + 2 > short_item) return false;
        int64_t before = column;
        column = column_after(column, item.text);
        int64_t blanks = blanks_after(column, item.trailing_blank, item.next_zone);
        uint8_t* item_bytes_at = out;
        out = put_item(out, item.text, blanks, item.line_end);
        int64_t end = at + (out - item_bytes_at);
        if (end > at)
            entries[noted++] =
                item_note(at, at + text_length, at + text_length + blanks, end, before, column);
        at = end;
        if (item.line_end) column = 1;
    }
    if (!slot_append(slot, bytes, out - bytes)) return false;
    if (noted == 1)
        log.push_back(entries[0]); // most statements here are one item: no range to insert
    else
        log.insert(log.end(), entries, entries + noted);
    channel.column = column;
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
    file_channel& channel = channel_of(file_number);
    std::vector<print_item>& log = log_of(file_number);
    int64_t at = slot_position(slot);
    if (print_together(slot, channel, log, items, count, at)) return;
    for (int32_t i = 0; i < count; ++i)
        if (!print_one(slot, channel, log, items[i], at)) return;
}

int64_t put_print_items(const print_piece* items, int32_t count, int64_t& column, uint8_t* out) {
    uint8_t* start = out;
    for (int32_t i = 0; i < count; ++i) {
        const print_piece& item = items[i];
        column = column_after(column, item.text);
        int64_t blanks = blanks_after(column, item.trailing_blank, item.next_zone);
        out = put_item(out, item.text, blanks, item.line_end);
        if (item.line_end) column = 1;
    }
    return out - start;
}

int32_t channel_append_lines(int32_t file_number, os_handle source, int64_t count) {
    if (pending_error || channel_lookup(file_number) != channel_open) return host_not_open;
    file_channel& channel = channel_of(file_number);
    if (channel.mode != mode_output || channel.column != 1) return host_not_allowed;
    int32_t slot = channel_slot(file_number);
    int32_t code = slot_append_file(slot, source, count);
    // The printed items' bytes are all out now: none is left for a failed write-out to
    // settle. After a failure the log stays, for the write-out failure it may keep.
    if (code == host_ok) log_of(file_number).clear();
    return code;
}
