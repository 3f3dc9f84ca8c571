// The own form's reads of its lists: seeks told how far the wanted lines reach, lines
// passed over, and the scratch files read in blocks.
#include "converter/list_reading.h"

#include "converter/converter_variables.h"
#include "converter/scene_template.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/text_io.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/string_ops.h"

#include <algorithm>

namespace {
// A wanted line this far after the line a reader stands at is reached by a seek; a
// nearer one by reading the lines between.
constexpr int64_t far_lines = 32;

constexpr int64_t triple_bytes = 3 * sizeof(int32_t);
constexpr int64_t block_triples = 4096;

// Where a reader at line `next` goes for line k: nowhere (it reads on), or to the
// nearest kept line before k, with the bytes from there to the kept line after the
// wanted lines that lie close after k (0: up to the file's end).
struct reach {
    bool seek = false;
    int64_t line = 0, offset = 0, extent = 0;
};

reach plan_reach(const line_index& lines, int64_t next, int64_t k, std::span<const int64_t> ahead) {
    reach r;
    r.line = line_index_before(lines, k, r.offset);
    if (k >= next && r.line <= next + far_lines) return r;
    r.seek = true;
    int64_t last = k;
    for (int64_t item : ahead) {
        if (item - last > far_lines) break;
        last = item;
    }
    int64_t end = line_index_offset_after(lines, last);
    r.extent = end < 0 ? 0 : end - r.offset + look_beyond;
    return r;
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
        int64_t count = std::min(std::max<int64_t>(r.fill, 64), file.size - after);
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
} // namespace

bool reader_lost(line_reader& r) {
    r.next = INT64_MAX;
    return false;
}

bool reach_line(converter_variables& v, line_reader& r, int64_t k, std::span<const int64_t> ahead) {
    reach to = plan_reach(*r.lines, r.next, k, ahead);
    if (to.seek) {
        seek_channel(r.channel, to.offset, to.extent);
        r.next = to.line;
        if (statement_failed(r.seek_line)) return reader_lost(r);
    }
    for (; r.next < k; ++r.next) {
        channel_read_line(r.channel, v.line_buffer);
        if (statement_failed(r.pass_line)) return reader_lost(r);
    }
    return true;
}

bool read_point_line(converter_variables& v, line_reader& r, int64_t k,
                     std::span<const int64_t> ahead) {
    if (!reach_line(v, r, k, ahead)) return false;
    channel_read_line(r.channel, v.line_buffer);
    ++r.next;
    if (statement_failed(143)) return reader_lost(r);
    string_assign(v.work_line, v.line_buffer);
    if (statement_failed(144)) return false;
    string_assign(v.work_line, trim_left(trim_right(v.work_line)));
    return !statement_failed(145);
}

bool read_text_line(scratch_file& file, const line_index& lines, text_reader& r, int64_t k,
                    std::span<const int64_t> ahead, std::string_view& line) {
    reach to = plan_reach(lines, r.next, k, ahead);
    if (to.seek)
        r = text_reader{
            to.line, to.offset, {}, to.offset, to.extent == 0 ? scratch_block : to.extent};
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
