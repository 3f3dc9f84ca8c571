// The points file measured once, its lines sorted into a group's memory, a group of
// parts a pass as the Shapes reach it, and each part's lines read back in order.
#include "converter/point_buckets.h"

#include "runtime/files/open_files.h"

#include <algorithm>
#include <cstring>

namespace {
// The (line, part) pairs a group holds at most, a part's repeats that were met left
// out: 1 MiB of them, and as much again while they are sorted. A part whose triangles
// could name more points is not sorted; its Shape reads its points from the file.
constexpr int64_t pair_budget = 128 * 1024;

// The bytes of a group's entries at most. A part whose lines take more is not sorted.
// Each pass over the file serves the parts whose lines fit here, so the bound weighs
// memory against passes: the every-face grid converts in 2.15 s with 2 MiB (16.7 MB
// at its peak), in 2.09 s with 3 MiB (18.7 MB; medians of 5 runs, pinned).
constexpr int64_t text_budget = 2 << 20;

// Parts a group holds at most (a pair names its part's place in the group).
constexpr size_t group_parts = 256;

// An entry: the line's number (uint32), its length (a byte), its bytes.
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
// become pairs to sort. Each entry holds the number of the part's walk above the
// line, so that a new walk needs no clearing.
constexpr size_t recent_lines = 4096;

enum class part_found { whole, partly, failed };

// The points of a part's triangles (their indices from 1 naming a line below `lines`;
// the triangle's values from `corner0` on, every other),
// as pairs tagged `tag`, from the part's bucket of runs and triangles: `partly` when
// some of its triangles are not there (a run too long, or one after the sorted runs),
// `failed` when a read failed. A line the walk `walk` named just before may be left
// out (`recent`); the sort drops the other repeats.
part_found part_points(face_buckets& faces, size_t part, int64_t triangles, int corner0,
                       uint32_t tag, int64_t lines, std::vector<uint32_t>& pairs,
                       std::vector<uint64_t>& recent, uint64_t walk) {
    int64_t first = faces.start[part], count = faces.written[part];
    std::vector<bucket_record> block(static_cast<size_t>(bucket_reader_records));
    int64_t triangles_left = 0, seen = 0;
    const uint64_t owner = walk << 32;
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

// The bytes from `from` on, a block of them or up to the end, read in; false when the
// read failed.
bool refill(point_buckets& file, int64_t from) {
    int64_t wanted = std::min(read_block, file.size - from);
    file.bytes_at = from;
    file.held = 0;
    if (slot_read(file.slot, from, file.bytes.data(), wanted) != host_ok) return false;
    file.held = wanted;
    return true;
}

// Holds the bytes [from, from + count); false when a read failed.
bool hold(point_buckets& file, int64_t from, int64_t count) {
    if (from >= file.bytes_at && from + count <= file.bytes_at + file.held) return true;
    return from + count <= file.size && refill(file, from);
}

// Reads the whole file, which must hold `lines` plain lines, keeping each line's
// length; false when it does not, or a read failed.
bool measure(point_buckets& file) {
    if (file.lines > most_lines) return false;
    file.lengths.reserve(static_cast<size_t>(file.lines));
    file.bytes_at = file.held = 0;
    for (int64_t from = 0; from < file.size;) {
        const char* first = file.bytes.data() + (from - file.bytes_at);
        int64_t held = file.bytes_at + file.held - from;
        const void* lf = std::memchr(first, '\n', static_cast<size_t>(held));
        if (lf == nullptr) { // the line goes on past the bytes held
            if (from == file.bytes_at && file.held > 0) return false; // too long, or no end
            if (!refill(file, from)) return false;
            continue;
        }
        auto n = static_cast<const char*>(lf) - first;
        if (n < 1 || first[n - 1] != '\r' || n - 1 > longest_line ||
            static_cast<int64_t>(file.lengths.size()) == file.lines)
            return false;
        std::string_view text(first, static_cast<size_t>(n - 1));
        if (text.find_first_of(std::string_view("\r\x1a", 2)) != std::string_view::npos)
            return false;
        file.lengths.push_back(static_cast<uint8_t>(n - 1));
        from += n + 1;
    }
    return static_cast<int64_t>(file.lengths.size()) == file.lines;
}

// One pass over the file for the group's `members` (parts), their pairs sorted: each
// member's entries laid out together, in the order of its lines.
bool copy_lines(point_buckets& buckets, const std::vector<uint32_t>& pairs,
                const std::vector<size_t>& members, std::vector<size_t>& fill) {
    constexpr uint32_t member_mask = (uint32_t{1} << part_bits) - 1;
    fill.assign(members.size() + 1, 0);
    for (uint32_t pair : pairs)
        fill[(pair & member_mask) + 1] +=
            static_cast<size_t>(entry_head) + buckets.lengths[pair >> part_bits];
    for (size_t m = 1; m <= members.size(); ++m) fill[m] += fill[m - 1];
    buckets.text.resize(fill.back());
    for (size_t m = 0; m < members.size(); ++m) buckets.begin[members[m] - buckets.first] = fill[m];
    int64_t line = 0, at = 0; // a line and where it begins
    for (uint32_t pair : pairs) {
        uint32_t k = pair >> part_bits;
        for (; line < k; ++line) at += buckets.lengths[static_cast<size_t>(line)] + 2;
        uint8_t length = buckets.lengths[k];
        if (!hold(buckets, at, length)) return false;
        uint8_t* to = buckets.text.data() + fill[pair & member_mask];
        std::memcpy(to, &k, sizeof k);
        to[sizeof k] = length;
        std::memcpy(to + entry_head, buckets.bytes.data() + (at - buckets.bytes_at), length);
        fill[pair & member_mask] += static_cast<size_t>(entry_head) + length;
    }
    return true;
}

// What a group's sort works in, for the points and the texture points in turn: its
// (line, part) pairs, and as many again to sort them, the lines its parts named last,
// its parts and their entries' ends. Reserved once to their bounds, so that the
// groups' memory does not grow with the heap's leftovers.
struct sort_work {
    std::vector<uint32_t> pairs, spare;
    std::vector<uint64_t> recent;
    std::vector<size_t> members, fill;
    uint64_t walks = 0; // parts' triangles walked for their lines
};
sort_work work;

void ready_work() {
    if (work.recent.size() == recent_lines) return;
    // A group's pairs, and a part's that then go to the next group.
    work.pairs.reserve(static_cast<size_t>(2 * pair_budget));
    work.spare.reserve(static_cast<size_t>(pair_budget));
    work.recent.assign(recent_lines, 0);
    work.members.reserve(group_parts);
    work.fill.reserve(group_parts + 1);
}

// Sorts the group of parts from `part` on, as many as its bounds hold; false when
// something could not be had, and then none of them is sorted.
bool sort_group(point_buckets& buckets, size_t part) {
    const material_groups& groups = *buckets.groups;
    size_t parts = groups.parts.size();
    ready_work();
    std::vector<uint32_t>& pairs = work.pairs;
    std::vector<size_t>& members = work.members;
    pairs.clear();
    members.clear();
    buckets.first = buckets.next = part;
    buckets.begin.clear();
    buckets.sorted.clear();
    int64_t bytes = 0; // the bytes of the members' entries
    uint64_t& walk = work.walks;
    for (; buckets.next < parts && members.size() < group_parts; ++buckets.next) {
        const face_part& p = groups.parts[buckets.next];
        bool fits = 3 * p.triangles <= pair_budget;
        size_t before = pairs.size();
        part_found found = fits
                               ? part_points(*buckets.faces, buckets.next, p.triangles,
                                             buckets.corner0, static_cast<uint32_t>(members.size()),
                                             buckets.lines, pairs, work.recent, ++walk)
                               : part_found::partly;
        if (found == part_found::failed) return false;
        int64_t part_bytes = 0;
        for (size_t i = before; i < pairs.size(); ++i)
            part_bytes += entry_head + buckets.lengths[pairs[i] >> part_bits];
        bool over = static_cast<int64_t>(pairs.size()) > pair_budget ||
                    bytes + part_bytes > point_group_bytes;
        if (found == part_found::whole && over && !members.empty()) {
            pairs.resize(before); // the next group begins with it
            break;
        }
        bool taken = found == part_found::whole && part_bytes <= point_group_bytes;
        if (!taken) pairs.resize(before); // its Shape reads the file
        buckets.begin.push_back(0);
        buckets.sorted.push_back(taken);
        if (!taken) continue;
        bytes += part_bytes;
        members.push_back(buckets.next);
    }
    sort_by_line(pairs, work.spare);
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    buckets.begin.push_back(0);
    if (!copy_lines(buckets, pairs, members, work.fill)) return false;
    // Each part's entries end where the next part's begin, or those of the group.
    buckets.begin.back() = buckets.text.size();
    for (size_t i = buckets.begin.size() - 1; i-- > 0;)
        if (!buckets.sorted[i]) buckets.begin[i] = buckets.begin[i + 1];
    return true;
}
} // namespace

bool point_sorting = true;
int64_t point_group_bytes = text_budget;

void sort_points(point_buckets& buckets, const material_groups& groups, face_buckets& faces,
                 const rt_string* points, int64_t lines, point_list list) {
    point_buckets_close(buckets);
    size_t parts = groups.parts.size();
    // Only where the Shapes' faces lie scattered, in many runs each: in the grid whose
    // 1,000 materials change at every face (2,000 runs a Shape) the sorts take the
    // scene from 4.63 s to 2.10 s (tests/bench/floor_bench.sh, medians of 5 rounds);
    // where they change every 100 faces (20 runs a Shape) the sweeps they save are
    // few, and sorted that scene took 1.31 s instead of 1.24 s (medians of 2 runs).
    if (!point_sorting || parts < 2 || faces.slot < 0 || lines <= 0 ||
        groups.runs.count < scattered_runs * parts)
        return;
    int32_t slot = slot_open(points, access_read, 0, open_existing);
    if (slot < 0) return;
    buckets.slot = slot;
    buckets.groups = &groups;
    buckets.faces = &faces;
    buckets.corner0 = list == point_list::texture_points ? 1 : 0;
    buckets.lines = lines;
    buckets.size = slot_size(slot);
    buckets.bytes.resize(static_cast<size_t>(read_block));
    buckets.text.reserve(static_cast<size_t>(std::min(point_group_bytes, text_budget)));
    if (buckets.size <= 0 || !measure(buckets)) point_buckets_close(buckets);
}

void point_bucket_start(point_bucket_reader& reader, point_buckets& buckets, size_t part) {
    reader = point_bucket_reader{};
    if (buckets.slot < 0) return;
    if (part < buckets.first || part >= buckets.next) {
        buckets.text.clear();
        if (!sort_group(buckets, part)) return point_buckets_close(buckets);
    }
    size_t i = part - buckets.first;
    if (!buckets.sorted[i]) return;
    reader.at = buckets.text.data() + buckets.begin[i];
    reader.end = buckets.text.data() + buckets.begin[i + 1];
}

bool point_bucket_line(point_bucket_reader& reader, int64_t k, std::string_view& line) {
    if (reader.at == nullptr || reader.lost) return false;
    while (reader.at < reader.end) {
        uint32_t index = 0;
        std::memcpy(&index, reader.at, sizeof index);
        uint8_t length = reader.at[sizeof index];
        if (index > k) break;
        const uint8_t* bytes = reader.at + entry_head;
        reader.at = bytes + length;
        if (index == k) {
            line = std::string_view(reinterpret_cast<const char*>(bytes), length);
            return true;
        }
    }
    reader.lost = true;
    return false;
}

void point_buckets_close(point_buckets& buckets) {
    if (buckets.slot >= 0) slot_close(buckets.slot);
    buckets = point_buckets{};
    work = sort_work{};
}
