// The own form's reads of its lists: seeks to kept lines, lines passed over, and the
// scratch files read in blocks.
#include "converter/list_reading.h"

#include "converter/converter_variables.h"
#include "converter/point_buckets.h"
#include "converter/statements.h"
#include "converter/work_file_reading.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/number_field_scan.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/string_ops.h"
#include "runtime/strings/type_words.h"

#include <algorithm>
#include <cstring>

namespace {
// A wanted line this far after the line a reader stands at is reached by a seek; a
// nearer one by reading the lines between.
constexpr int64_t far_lines = 32;

// Bytes of the normals' file read after a seek; each further read takes twice as many,
// up to a block, so that a Shape's few normals cost a small read and a whole list a
// few large ones.
constexpr int64_t first_fill = 4096;

constexpr int64_t triple_bytes = 3 * sizeof(int32_t);
constexpr int64_t block_triples = 4096;

// The kept line a reader at line `next` seeks to for line k, its offset in `offset`;
// -1 when the reader reads on, k lying ahead and near.
int64_t seek_for(const line_index& lines, int64_t next, int64_t k, int64_t& offset) {
    int64_t line = line_index_before(lines, k, offset);
    return k >= next && line <= next + far_lines ? -1 : line;
}

// The next line of the text file from r.at on.
bool take_text_line(scratch_file& file, text_reader& r, std::string_view& line) {
    for (;;) {
        size_t from = static_cast<size_t>(r.at - r.bytes_at);
        size_t end = r.bytes.find('\n', from);
        if (end != std::string::npos) {
            line = std::string_view(r.bytes).substr(from, end - from);
            r.at = r.bytes_at + static_cast<int64_t>(end) + 1;
            ++r.next;
            return true;
        }
        // The bytes of the line so far are kept, and more read after them.
        r.bytes.erase(0, from);
        r.bytes_at = r.at;
        int64_t after = r.bytes_at + static_cast<int64_t>(r.bytes.size());
        int64_t count = std::min(r.fill, file.size - after);
        if (count <= 0) { // a last line without its end, which the scan never writes
            line = r.bytes;
            r.at = after;
            ++r.next;
            return true;
        }
        size_t kept = r.bytes.size();
        r.bytes.resize(kept + static_cast<size_t>(count));
        if (!scratch_read(file, after, r.bytes.data() + kept, count)) {
            r = text_reader{}; // its place unknown: the next line is sought afresh
            return false;
        }
        r.fill = std::min<int64_t>(2 * r.fill, scratch_block);
    }
}

// A sorted texture point's line as the numeric field reader reads it from the channel.
struct line_source {
    std::string_view bytes;
    size_t at = 0;
    std::string_view ahead() const { return bytes.substr(at); }
    void take(int64_t count) { at += static_cast<size_t>(count); }
    int32_t next() { return at < bytes.size() ? static_cast<uint8_t>(bytes[at++]) : end_of_data; }
    void finish(int32_t) {} // a plain pair: the first field ends at its blank, taken
};

// Whether the line is "u v" as the field reader takes without a word: two numbers of
// an optional minus, up to 15 digits and an optional point with up to 15 more, one
// blank between them. Its fields then end at the blank and at the line's end, where
// the reader's channel stands after them, and no value can overflow.
bool plain_pair(std::string_view line) {
    size_t at = 0;
    auto number = [&] {
        if (at < line.size() && line[at] == '-') ++at;
        size_t digits = 0;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at, ++digits;
        if (digits == 0 || digits > 15) return false;
        if (at < line.size() && line[at] == '.') {
            size_t first = ++at;
            while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
            if (at - first > 15) return false;
        }
        return true;
    };
    if (!number() || at >= line.size() || line[at++] != ' ' || !number()) return false;
    return at == line.size();
}
} // namespace

bool reader_lost(line_reader& r) {
    r.next = INT64_MAX;
    return false;
}

bool reach_line(converter_variables& v, line_reader& r, int64_t k) {
    int64_t offset = 0;
    if (int64_t line = seek_for(*r.lines, r.next, k, offset); line >= 0) {
        seek_channel(r.file_number, offset);
        r.next = line;
        if (statement_failed(r.seek_line)) return reader_lost(r);
    }
    for (; r.next < k; ++r.next) {
        channel_read_line(r.file_number, v.line_buffer);
        if (statement_failed(r.pass_line)) return reader_lost(r);
    }
    return true;
}

bool read_point_line(converter_variables& v, line_reader& r, int64_t k) {
    // The line from the Shape's sorted lines, read from the file's bytes by the sort of
    // its group, in place of the seek and the lines passed over to reach it: the grid
    // whose 1,000 materials change at every face read its points file nearly whole for
    // each Shape, 3.96 million reads for the scene, and 22,000 with its points and
    // texture points sorted; 4.63 s, now 2.10 s (tests/bench/floor_bench.sh, medians
    // of 5 rounds). The channel does not move; r.next still tells where it stands, so
    // where a sorted line cannot be had the channel reads on from there, and as the
    // sort measured the whole file cleanly, it reads the same bytes.
    std::string_view sorted;
    if (r.sorted != nullptr && pending_error == 0 && point_bucket_line(*r.sorted, k, sorted)) {
        rt_string line = string_view_descriptor(sorted.data(), static_cast<int32_t>(sorted.size()));
        string_assign(v.line_buffer, &line);
    } else {
        if (!reach_line(v, r, k)) return false;
        channel_read_line(r.file_number, v.line_buffer);
        ++r.next;
    }
    if (statement_failed(143)) return reader_lost(r);
    string_assign(v.work_line, v.line_buffer);
    if (statement_failed(144)) return false;
    string_assign(v.work_line, trim_left(trim_right(v.work_line)));
    return !statement_failed(145);
}

bool read_texture_point(converter_variables& v, line_reader& r, int64_t k) {
    // From the Shape's sorted lines as read_point_line takes its points, where the line
    // is a plain pair: its two fields scanned from the line's bytes by the field
    // reader's own scan, the channel left where it stands.
    // The line's bytes are copied with their line end beside them on the stack (a plain
    // pair is at most 65 bytes), not into a string made for each line.
    std::string_view sorted;
    char bytes[80];
    if (r.sorted != nullptr && pending_error == 0 && point_bucket_line(*r.sorted, k, sorted) &&
        plain_pair(sorted) && sorted.size() + 2 <= sizeof bytes) {
        std::memcpy(bytes, sorted.data(), sorted.size());
        bytes[sorted.size()] = '\r';
        bytes[sorted.size() + 1] = '\n';
        line_source source{std::string_view(bytes, sorted.size() + 2)};
        long double uv[2];
        scan_number_into(source, single_type_word, uv[0]);
        scan_number_into(source, single_type_word, uv[1]);
        v.tex_u = static_cast<float>(uv[0]);
        v.tex_v = static_cast<float>(uv[1]);
        return true;
    }
    if (!reach_line(v, r, k)) return false;
    read_texture_pair_values(v);
    ++r.next;
    return true;
}

bool read_text_line(scratch_file& file, const line_index& lines, text_reader& r, int64_t k,
                    std::string_view& line) {
    int64_t offset = 0;
    if (int64_t kept = seek_for(lines, r.next, k, offset); kept >= 0)
        r = text_reader{kept, offset, {}, offset, first_fill};
    while (r.next < k)
        if (!take_text_line(file, r, line)) return false;
    return take_text_line(file, r, line);
}

bool read_triple(scratch_file& file, triple_reader& r, int64_t left, int32_t triple[3]) {
    if (r.at * 3 >= r.block.size()) {
        int64_t count = std::min(block_triples, left + 1);
        r.block.resize(static_cast<size_t>(3 * count));
        r.at = 0;
        if (!scratch_read(file, r.next * triple_bytes, r.block.data(), count * triple_bytes)) {
            r.block.clear();
            return false;
        }
    }
    std::copy_n(&r.block[3 * r.at], 3, triple);
    ++r.at;
    ++r.next;
    return true;
}
