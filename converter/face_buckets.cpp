// The faces work file sorted into the parts' buckets in one pass, and each bucket read
// back in order.
#include "converter/face_buckets.h"

#include "runtime/files/open_files.h"
#include "runtime/files/read_number_field.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>

namespace {
constexpr int64_t record_bytes = sizeof(bucket_record);

// What the parts' buffers hold at most together while the file is sorted.
constexpr int64_t buffer_budget = 4 << 20;

// A part's buffer holds at least this many records, or nothing is sorted: with more
// parts, the buffers would go out about as often as the runs they save the seeks of.
constexpr int64_t least_buffered = 16;

constexpr int64_t reader_block = bucket_reader_records;

// Bytes of the faces file read at a time (more than the read cache, so read directly).
constexpr int64_t read_block = 256 * 1024;

// A statement's bytes, with the 16 ahead of each of its fields that the plain
// statement asks for, fit in this many.
constexpr int64_t statement_room = 128;

// The faces file's bytes from a place on, read ahead a block at a time.
struct faces_view {
    int32_t slot;
    int64_t size;
    std::vector<uint8_t> bytes;
    int64_t bytes_at = 0; // the file offset of bytes[0]
    int64_t length = 0;   // bytes held

    // The bytes from `at` on, at least statement_room of them unless the file ends
    // first; false when a read failed.
    bool show(int64_t at, const uint8_t*& shown, int64_t& count) {
        if (at < bytes_at || at > bytes_at + length) return false;
        if (bytes_at + length - at < statement_room && bytes_at + length < size) {
            int64_t kept = bytes_at + length - at;
            std::memmove(bytes.data(), bytes.data() + (at - bytes_at), static_cast<size_t>(kept));
            int64_t wanted = std::min(read_block - kept, size - (at + kept));
            if (slot_read(slot, at + kept, bytes.data() + kept, wanted) != host_ok) return false;
            bytes_at = at;
            length = kept + wanted;
        }
        shown = bytes.data() + (at - bytes_at);
        count = bytes_at + length - at;
        return true;
    }
};

// The parts' buffers while the file is sorted: `each` records a part, the part's
// `count` of them held, its `written` records handed to its stretch so far.
struct part_buffers {
    int64_t each = 0;
    std::vector<bucket_record> records;
    std::vector<int64_t> count;
};

bool send_buffer(face_buckets& buckets, part_buffers& buffers, size_t part) {
    int64_t count = buffers.count[part];
    if (count == 0) return true;
    int64_t first = buckets.start[part] + buckets.written[part] - count;
    const bucket_record* held = &buffers.records[part * static_cast<size_t>(buffers.each)];
    buffers.count[part] = 0;
    return slot_write(buckets.slot, first * record_bytes, held, count * record_bytes) == host_ok;
}

bool add_record(face_buckets& buckets, part_buffers& buffers, size_t part,
                const bucket_record& record) {
    if (buffers.count[part] == buffers.each && !send_buffer(buckets, buffers, part)) return false;
    buffers.records[part * static_cast<size_t>(buffers.each) +
                    static_cast<size_t>(buffers.count[part]++)] = record;
    ++buckets.written[part];
    return true;
}

// The runs in file order, each with its part: the parts' chains merged, each chain
// being in file order. False when the next run cannot be had.
struct run_order {
    using entry = std::pair<uint32_t, size_t>; // run, part
    std::priority_queue<entry, std::vector<entry>, std::greater<entry>> next;

    explicit run_order(const material_groups& groups) {
        for (size_t part = 0; part < groups.parts.size(); ++part)
            if (groups.parts[part].first_run != no_run)
                next.emplace(groups.parts[part].first_run, part);
    }
};

// Sorts the runs from the first on, as far as they go as the field reader reads them.
// False when a bucket may lack what it claims: then none is used.
bool sort_runs(face_buckets& buckets, material_groups& groups, faces_view& file,
               part_buffers& buffers) {
    run_order order(groups);
    int64_t offset = 0; // where the next run must begin: the faces file is written in order
    for (uint32_t index = 0; !order.next.empty(); ++index) {
        auto [run_index, part] = order.next.top();
        order.next.pop();
        face_run run;
        if (run_index != index || !groups_fetch_run(groups, index, run) || run.offset != offset)
            return true;
        bucket_record header;
        std::memcpy(&header, &run, sizeof header);
        if (!add_record(buckets, buffers, part, header)) return false;
        // A run too long for a reader's block is only passed over: its Shape reads it.
        bool kept = run.triangles <= reader_block;
        for (uint32_t t = 0; t < run.triangles; ++t) {
            const uint8_t* shown = nullptr;
            int64_t count = 0;
            bucket_record triangle;
            if (!file.show(offset, shown, count)) return true;
            int64_t taken = plain_index_statement(shown, count, 6, triangle.values);
            if (taken == 0) return true;
            offset += taken;
            if (kept && !add_record(buckets, buffers, part, triangle)) return false;
        }
        if (run.next != no_run) order.next.emplace(run.next, part);
        buckets.sorted_runs = index + 1;
    }
    return true;
}
} // namespace

bool face_sorting = true;
uint64_t face_sorting_least_runs = 64;

void sort_faces(face_buckets& buckets, material_groups& groups, const rt_string* faces) {
    face_buckets_close(buckets);
    size_t parts = groups.parts.size();
    // Only where the Shapes' faces lie scattered, in many runs each, as the points'
    // sort (point_buckets.h): where the grid's 1,000 materials change every 100 faces
    // (20 runs a Shape), a Shape's few seeks into the faces file cost less than the
    // sort, which read the whole file and wrote 48 MB of buckets: the scene converts
    // in 1.19 s instead of 1.22 s, with 3.4 MB less memory (medians of 9 runs, pinned
    // to one processor); Sterngarten's (21 Shapes) in 52.1 ms instead of 52.8 ms.
    if (!face_sorting || parts < 2 || groups.runs.count == 0 ||
        groups.runs.count < face_sorting_least_runs * parts)
        return;
    int64_t each = buffer_budget / (static_cast<int64_t>(parts) * record_bytes);
    if (each < least_buffered) return;
    int32_t slot = slot_open(faces, access_read, 0, open_existing);
    if (slot < 0) return;
    faces_view file{slot, slot_size(slot), std::vector<uint8_t>(read_block)};
    buckets.slot = file.size > 0 ? slot_open_scratch() : -1;
    if (buckets.slot >= 0) {
        // A part's stretch holds its runs and its triangles: at most twice its triangles.
        buckets.start.resize(parts);
        buckets.written.assign(parts, 0);
        int64_t first = 0;
        for (size_t part = 0; part < parts; ++part) {
            buckets.start[part] = first;
            first += 2 * groups.parts[part].triangles;
        }
        part_buffers buffers;
        buffers.each = std::min(each, reader_block);
        buffers.records.resize(parts * static_cast<size_t>(buffers.each));
        buffers.count.assign(parts, 0);
        bool kept = sort_runs(buckets, groups, file, buffers);
        for (size_t part = 0; part < parts; ++part)
            kept = send_buffer(buckets, buffers, part) && kept;
        if (!kept) buckets.sorted_runs = 0;
    }
    slot_close(slot);
    if (buckets.sorted_runs == 0) face_buckets_close(buckets);
}

namespace {
// The part's records [first, first + count) in the reader's block; false when they
// could not be read, and the reader is lost.
bool hold(face_buckets& buckets, bucket_reader& reader, int64_t first, int64_t count) {
    int64_t held_end = reader.block_first + static_cast<int64_t>(reader.block.size());
    if (first >= reader.block_first && first + count <= held_end) return true;
    int64_t size = std::min(reader_block, buckets.written[reader.part] - first);
    if (size < count) return reader.lost = true, false;
    reader.block.resize(static_cast<size_t>(size));
    reader.block_first = first;
    if (slot_read(buckets.slot, (buckets.start[reader.part] + first) * record_bytes,
                  reader.block.data(), size * record_bytes) == host_ok)
        return true;
    reader.block.clear();
    return reader.lost = true, false;
}
} // namespace

bool bucket_run(face_buckets& buckets, bucket_reader& reader, uint32_t index, face_run& run,
                bool& triangles) {
    triangles = false;
    if (reader.lost || buckets.slot < 0 || index >= buckets.sorted_runs ||
        !hold(buckets, reader, reader.next, 1))
        return false;
    std::memcpy(static_cast<void*>(&run),
                &reader.block[static_cast<size_t>(reader.next - reader.block_first)], sizeof run);
    ++reader.next;
    triangles = run.triangles <= reader_block && hold(buckets, reader, reader.next, run.triangles);
    return true;
}

const bucket_record& bucket_take(bucket_reader& reader) {
    return reader.block[static_cast<size_t>(reader.next++ - reader.block_first)];
}

void face_buckets_close(face_buckets& buckets) {
    if (buckets.slot >= 0) slot_close(buckets.slot);
    buckets = face_buckets{};
}
