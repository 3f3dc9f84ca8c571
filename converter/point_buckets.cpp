// The points file's lines sorted into the parts' chunks, a group of parts a pass, and
// each part's chunks read back in order.
#include "converter/point_buckets.h"

#include "runtime/files/open_files.h"

#include <algorithm>
#include <cstring>

namespace {
// The (line, part) pairs a group holds at most, counted before the duplicates a part's
// triangles share are dropped: 2 MiB of pairs, and as much again while they are sorted.
// A part whose triangles could name more points is not sorted; its Shape reads its
// points from the file.
constexpr int64_t pair_budget = 512 * 1024;

// A group's parts, each with a chunk held while the file is read: 2 MiB together.
constexpr size_t group_parts = 256;
constexpr int64_t chunk_bytes = 8 * 1024;

// An entry of a chunk: the line's number (uint32), its length (a byte), its bytes.
constexpr int64_t entry_head = sizeof(uint32_t) + sizeof(uint8_t);

// A line longer than this is not taken as plain here (the scan writes short ones).
constexpr int64_t longest_line = 255;

// A file of more lines is not sorted: its lines' lengths would take more than 4 MiB,
// and a line's number would not fit in a pair.
constexpr int64_t most_lines = 4 << 20;

// Bytes of the points file read at a time.
constexpr int64_t read_block = 256 * 1024;

// Runs a Shape has on average at least, or nothing is sorted.
constexpr uint64_t scattered_runs = 64;

// A pair: the line above (22 bits, below most_lines), the part's place in its group
// below.
constexpr int part_bits = 10;
static_assert(group_parts <= (size_t{1} << part_bits));
static_assert(most_lines <= (int64_t{1} << (32 - part_bits)));

// The lines a part's triangles named last, by the line's low bits: neighbouring
// triangles of a part share corners, so most repeats of a line are met here and never
// become pairs to sort. Each entry holds (part + 1) above the line, so that a new part
// needs no clearing.
constexpr size_t recent_lines = 4096;

enum class part_found { whole, partly, failed };

// The points of a part's triangles (their indices from 1 naming a line below `lines`;
// the triangle's values from `corner0` on, every other),
// as pairs tagged `tag`, from the part's bucket of runs and triangles: `partly` when
// some of its triangles are not there (a run too long, or one after the sorted runs),
// `failed` when a read failed. A line the part named just before may be left out
// (`recent`); the sort drops the other repeats.
part_found part_points(face_buckets& faces, size_t part, int64_t triangles, int corner0,
                       uint32_t tag, int64_t lines, std::vector<uint32_t>& pairs,
                       std::vector<uint64_t>& recent) {
    int64_t first = faces.start[part], count = faces.written[part];
    std::vector<bucket_record> block(static_cast<size_t>(bucket_reader_records));
    int64_t triangles_left = 0, seen = 0;
    const uint64_t owner = static_cast<uint64_t>(part + 1) << 32;
    for (int64_t r = 0; r < count; r += static_cast<int64_t>(block.size())) {
        int64_t n = std::min(static_cast<int64_t>(block.size()), count - r);
        if (slot_read(faces.slot, (first + r) * static_cast<int64_t>(sizeof(bucket_record)),
                      block.data(), n * static_cast<int64_t>(sizeof(bucket_record))) != host_ok)
            return part_found::failed;
        for (int64_t i = 0; i < n; ++i) {
            const bucket_record& record = block[static_cast<size_t>(i)];
            if (triangles_left == 0) { // a run
                face_run run;
                std::memcpy(static_cast<void*>(&run), &record, sizeof run);
                if (run.triangles > bucket_reader_records) return part_found::partly;
                triangles_left = run.triangles;
                continue;
            }
            --triangles_left;
            ++seen;
            for (int corner = corner0; corner < 6; corner += 2) {
                int64_t index = record.values[corner];
                if (index < 1 || index > lines) continue;
                auto line = static_cast<uint32_t>(index - 1);
                uint64_t& last = recent[line % recent_lines];
                if (last == (owner | line)) continue;
                last = owner | line;
                pairs.push_back(line << part_bits | tag);
            }
        }
    }
    return triangles_left == 0 && seen == triangles ? part_found::whole : part_found::partly;
}

// Sorts the pairs by their line, keeping the order of those of one line (a group's
// pairs come part by part, so a line's parts stay in order and a repeat lies beside
// the pair it repeats): two passes of 11 bits over the line's 22, through `spare`.
void sort_by_line(std::vector<uint32_t>& pairs, std::vector<uint32_t>& spare) {
    constexpr int digit_bits = 11;
    constexpr size_t digits = size_t{1} << digit_bits;
    spare.resize(pairs.size());
    for (int shift = part_bits; shift < 32; shift += digit_bits) {
        size_t count[digits + 1] = {};
        for (uint32_t pair : pairs) ++count[((pair >> shift) & (digits - 1)) + 1];
        for (size_t d = 1; d <= digits; ++d) count[d] += count[d - 1];
        for (uint32_t pair : pairs) spare[count[(pair >> shift) & (digits - 1)]++] = pair;
        pairs.swap(spare);
    }
}

// The work file, measured once from its start a plain line at a time (each line's
// length kept, a byte a line), then read at the lines the groups want.
struct line_walk {
    int32_t slot;
    int64_t size;
    std::vector<char> bytes = std::vector<char>(static_cast<size_t>(read_block));
    int64_t bytes_at = 0, length = 0;  // bytes[0] is at bytes_at; `length` held
    std::vector<uint8_t> lengths = {}; // by line: its bytes, without its CR LF
    int64_t line = 0, at = 0;          // a line and where it begins

    // The bytes from `from` on, a block of them or up to the end, read in; false when
    // the read failed.
    bool refill(int64_t from) {
        int64_t wanted = std::min(read_block, size - from);
        bytes_at = from;
        length = 0;
        if (slot_read(slot, from, bytes.data(), wanted) != host_ok) return false;
        length = wanted;
        return true;
    }

    // Holds the bytes [from, from + count); false when a read failed.
    bool hold(int64_t from, int64_t count) {
        if (from >= bytes_at && from + count <= bytes_at + length) return true;
        return from + count <= size && refill(from);
    }

    // Reads the whole file, which must hold `lines` plain lines; false when it does
    // not, or a read failed.
    bool measure(int64_t lines) {
        if (lines > most_lines) return false;
        lengths.reserve(static_cast<size_t>(lines));
        bytes_at = length = 0;
        for (int64_t from = 0; from < size;) {
            const char* first = bytes.data() + (from - bytes_at);
            int64_t held = bytes_at + length - from;
            const void* lf = std::memchr(first, '\n', static_cast<size_t>(held));
            if (lf == nullptr) { // the line goes on past the bytes held
                if (from == bytes_at && length > 0) return false; // too long, or no end
                if (!refill(from)) return false;
                continue;
            }
            auto n = static_cast<const char*>(lf) - first;
            if (n < 1 || first[n - 1] != '\r' || n - 1 > longest_line ||
                static_cast<int64_t>(lengths.size()) == lines)
                return false;
            std::string_view text(first, static_cast<size_t>(n - 1));
            if (text.find_first_of(std::string_view("\r\x1a", 2)) != std::string_view::npos)
                return false;
            lengths.push_back(static_cast<uint8_t>(n - 1));
            from += n + 1;
        }
        return static_cast<int64_t>(lengths.size()) == lines;
    }

    // Line k's text (k at or after `line`, below the lines measured).
    bool reach(int64_t k, std::string_view& text) {
        for (; line < k; ++line) at += lengths[static_cast<size_t>(line)] + 2;
        int64_t n = lengths[static_cast<size_t>(k)];
        if (!hold(at, n)) return false;
        text = std::string_view(bytes.data() + (at - bytes_at), static_cast<size_t>(n));
        return true;
    }
};

// A group's chunks being filled.
struct group_chunks {
    std::vector<uint8_t> bytes;
    std::vector<int64_t> fill;
};

bool send_chunk(point_buckets& buckets, group_chunks& held, size_t member, size_t part) {
    int64_t fill = held.fill[member];
    if (fill == 0) return true;
    const uint8_t* bytes = held.bytes.data() + member * static_cast<size_t>(chunk_bytes);
    if (slot_write(buckets.slot, buckets.end, bytes, fill) != host_ok) return false;
    buckets.chunks[part].push_back({buckets.end, static_cast<uint32_t>(fill)});
    buckets.end += fill;
    held.fill[member] = 0;
    return true;
}

// One pass over the file for the group's `members` (parts), their pairs sorted.
bool copy_lines(point_buckets& buckets, line_walk& file, const std::vector<uint32_t>& pairs,
                const std::vector<size_t>& members) {
    group_chunks held{std::vector<uint8_t>(members.size() * static_cast<size_t>(chunk_bytes)),
                      std::vector<int64_t>(members.size(), 0)};
    file.at = file.line = 0;
    for (uint32_t pair : pairs) {
        uint32_t line = pair >> part_bits;
        size_t member = pair & ((uint32_t{1} << part_bits) - 1);
        std::string_view text;
        if (!file.reach(line, text)) return false;
        auto length = static_cast<int64_t>(text.size());
        if (held.fill[member] + entry_head + length > chunk_bytes &&
            !send_chunk(buckets, held, member, members[member]))
            return false;
        uint8_t* to = held.bytes.data() + member * static_cast<size_t>(chunk_bytes) +
                      static_cast<size_t>(held.fill[member]);
        auto n = static_cast<uint8_t>(length);
        std::memcpy(to, &line, sizeof line);
        to[sizeof line] = n;
        std::memcpy(to + entry_head, text.data(), text.size());
        held.fill[member] += entry_head + length;
    }
    for (size_t member = 0; member < members.size(); ++member)
        if (!send_chunk(buckets, held, member, members[member])) return false;
    return true;
}

// Sorts the parts from the first on, a group at a time; false when something could
// not be had, and then no part is taken as sorted.
bool sort_groups(point_buckets& buckets, const material_groups& groups, face_buckets& faces,
                 int corner0, line_walk& file, int64_t lines) {
    size_t parts = groups.parts.size();
    std::vector<uint32_t> pairs, spare;
    std::vector<uint64_t> recent(recent_lines, 0);
    std::vector<size_t> members;
    for (size_t next = 0; next < parts;) {
        pairs.clear();
        members.clear();
        int64_t named = 0; // the pairs the group's triangles name, repeats and all
        for (; next < parts && members.size() < group_parts; ++next) {
            int64_t wanted = 3 * groups.parts[next].triangles;
            if (wanted > pair_budget) continue; // its Shape reads the file
            if (named + wanted > pair_budget) break;
            size_t before = pairs.size();
            part_found found =
                part_points(faces, next, groups.parts[next].triangles, corner0,
                            static_cast<uint32_t>(members.size()), lines, pairs, recent);
            if (found == part_found::failed) return false;
            if (found == part_found::partly) { // its Shape reads the file
                pairs.resize(before);
                continue;
            }
            named += wanted;
            members.push_back(next);
        }
        sort_by_line(pairs, spare);
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        if (!copy_lines(buckets, file, pairs, members)) return false;
        for (size_t part : members) buckets.sorted[part] = 1;
    }
    return true;
}
} // namespace

bool point_sorting = true;

void sort_points(point_buckets& buckets, const material_groups& groups, face_buckets& faces,
                 const rt_string* points, int64_t lines, point_list list) {
    point_buckets_close(buckets);
    size_t parts = groups.parts.size();
    // Only where the Shapes' faces lie scattered, in many runs each: in the grid whose
    // 1,000 materials change at every face (2,000 runs a Shape) the sorts take the
    // scene from 4.63 s to 2.79 s (tests/bench/floor_bench.sh, medians of 5 rounds);
    // where they change every 100 faces (20 runs a Shape) the sweeps they save are
    // few, and they took that scene from 1.3 s to 1.8 s (one run each).
    if (!point_sorting || parts < 2 || faces.slot < 0 || lines <= 0 ||
        groups.runs.count < scattered_runs * parts)
        return;
    int32_t slot = slot_open(points, access_read, 0, open_existing);
    if (slot < 0) return;
    line_walk file{slot, slot_size(slot)};
    buckets.slot = slot_open_scratch();
    bool kept = buckets.slot >= 0 && file.size > 0;
    if (kept) {
        buckets.chunks.assign(parts, {});
        buckets.sorted.assign(parts, 0);
        int corner0 = list == point_list::texture_points ? 1 : 0;
        kept = file.measure(lines) && sort_groups(buckets, groups, faces, corner0, file, lines);
    }
    slot_close(slot);
    if (!kept) point_buckets_close(buckets);
}

void point_bucket_start(point_bucket_reader& reader, point_buckets& buckets, size_t part) {
    bool sorted = buckets.slot >= 0 && part < buckets.sorted.size() && buckets.sorted[part];
    reader.buckets = sorted ? &buckets : nullptr;
    reader.part = part;
    reader.chunk = 0;
    reader.bytes.clear();
    reader.at = 0;
    reader.lost = false;
}

bool point_bucket_line(point_bucket_reader& reader, int64_t k, std::string_view& line) {
    if (reader.buckets == nullptr || reader.lost) return false;
    for (;;) {
        if (reader.at >= reader.bytes.size()) {
            const std::vector<point_chunk>& list = reader.buckets->chunks[reader.part];
            if (reader.chunk >= list.size()) return reader.lost = true, false;
            const point_chunk& chunk = list[reader.chunk++];
            reader.bytes.resize(chunk.bytes);
            reader.at = 0;
            if (slot_read(reader.buckets->slot, chunk.at, reader.bytes.data(), chunk.bytes) !=
                host_ok) {
                reader.bytes.clear();
                return reader.lost = true, false;
            }
        }
        uint32_t index = 0;
        const uint8_t* entry = reader.bytes.data() + reader.at;
        std::memcpy(&index, entry, sizeof index);
        uint8_t length = entry[sizeof index];
        if (index > k) return reader.lost = true, false;
        reader.at += static_cast<size_t>(entry_head) + length;
        if (index == k) {
            line = std::string_view(reinterpret_cast<const char*>(entry + entry_head), length);
            return true;
        }
    }
}

void point_buckets_close(point_buckets& buckets) {
    if (buckets.slot >= 0) slot_close(buckets.slot);
    buckets = point_buckets{};
}
