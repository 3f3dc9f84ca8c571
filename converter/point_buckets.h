// The lines of the points (or texture points) work file that each Shape of a scene of
// several uses, sorted by Shape in passes over the file. Where the material changes
// at every face, a Shape's points lie all over the points file, so that each of the
// 1,000 Shapes of the grid read nearly the whole file through its channel (a seek to
// a kept line, then the lines up to the wanted one). Here each Shape's points are
// known from its triangles in the faces' buckets (face_buckets.h). Before the first
// Shape the file is measured once, a line at a time; then, as the Shapes come, the
// file is read straight through for a group of Shapes at a time, each wanted line
// copied into the group's memory beside the lines of its Shape: a Shape then takes
// its own lines in order, and the group's memory serves the next group.
//
// The sort raises no error and moves no channel. A part is sorted when all its runs
// and triangles are in the faces' buckets (its Shape reads the file otherwise); and
// nothing is sorted unless the whole file measured cleanly and plainly (each line
// bytes other than CR, LF and the end-of-file byte, then CR LF, as the scan writes
// them). A group whose lines cannot be read (or the faces' buckets of its parts)
// is not sorted, nor any after it. A Shape takes a line from its group in the
// statements that would have read it (read_point_line, read_texture_point); where a
// line is not there, it reads on through the channel, which then reads the same bytes
// the sort read.
#pragma once
#include "converter/face_buckets.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct rt_string;

// Which list a file holds: the triangles name its lines by their v or their vt.
enum class point_list { points, texture_points };

struct point_buckets {
    int32_t slot = -1; // the work file, open while groups are sorted; -1 when none will be
    const material_groups* groups = nullptr;
    face_buckets* faces = nullptr;
    int corner0 = 0;              // the triangle's first value naming a line of this list
    int64_t lines = 0;            // the file's lines
    int64_t size = 0;             // its bytes
    std::vector<uint8_t> lengths; // by line: its bytes, without its CR LF
    std::vector<char> bytes;      // the file's bytes read at a time, from bytes_at on
    int64_t bytes_at = 0, held = 0;
    // The group sorted last: the parts [first, next), and by part from `first` where its
    // entries begin in `text` (the part after it tells where they end); a part that
    // is not sorted has none.
    size_t first = 0, next = 0;
    std::vector<size_t> begin;
    std::vector<uint8_t> sorted; // by part of the group
    std::vector<uint8_t> text;   // the entries: a line's number, its length, its bytes
};

// Readies the sort of the lines of the work file `points` (its name, as slot_open
// takes it; `lines` of them; the points or the texture points) that the parts of
// `groups` use, from the triangles in `faces`, which stay open while the Shapes are
// written: the file is measured here, and sorted a group at a time as
// point_bucket_start reaches the group's first part.
void sort_points(point_buckets& buckets, const material_groups& groups, face_buckets& faces,
                 const rt_string* points, int64_t lines, point_list list);

// Reads one part's lines in order.
struct point_bucket_reader {
    const uint8_t* at = nullptr; // the part's next entry; none: read from the file
    const uint8_t* end = nullptr;
    bool lost = false; // a line was not there
};

// Starts the reader on `part` (the parts come in order): reading from its group when
// the part was sorted, its group sorted first when it was not yet.
void point_bucket_start(point_bucket_reader& reader, point_buckets& buckets, size_t part);

// Line k of the points file (0-based), its bytes without the line end, when the part's
// lines have it as their next line at or after the ones handed out; false when it is
// to be read from the file (the reader then stays lost for the part).
bool point_bucket_line(point_bucket_reader& reader, int64_t k, std::string_view& line);

// Closes the work file and frees the memory.
void point_buckets_close(point_buckets& buckets);

// Seam for tests: false makes sort_points sort nothing, so that every Shape reads its
// points from the file; the tests hold the two ways against each other.
extern bool point_sorting;

// Seam for tests: the bytes of a group's entries at most, so that a small model's
// Shapes are sorted in many groups, one after another as the Shapes reach them.
extern int64_t point_group_bytes;
