// The lines of the points (or texture points) work file that each Shape of a scene of
// several uses, sorted by Shape in passes over the file before the first Shape. Where
// the material changes at every face, a Shape's points lie all over the points file,
// so that each of the 1,000 Shapes of the grid read nearly the whole file through its
// channel (a seek to a kept line, then the lines up to the wanted one). Here each Shape's points
// are known from its triangles in the faces' buckets (face_buckets.h), and the file is read
// straight through for a group of Shapes at a time, each wanted line copied to the
// chunks of its Shape: a Shape then reads its own lines in order.
//
// The sort raises no error and moves no channel. A part is sorted when all its runs
// and triangles are in the faces' buckets (its Shape reads the file otherwise); and
// nothing is sorted unless the whole file read cleanly and plainly (each line bytes
// other than CR, LF and the end-of-file byte, then CR LF, as the scan writes them)
// and every write succeeded. A Shape takes a line from its chunks in the statements
// that would have read it (read_point_line, read_texture_point); where a chunk cannot
// be read, it reads on through the channel, which then reads the same bytes the sort
// read.
#pragma once
#include "converter/face_buckets.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct rt_string;

// Where a part's lines lie: its chunks of the scratch file, in order.
struct point_chunk {
    int64_t at = 0;     // offset in the scratch file
    uint32_t bytes = 0; // bytes of entries in it
};

struct point_buckets {
    int32_t slot = -1;                            // the scratch file, -1 when nothing was sorted
    int64_t end = 0;                              // bytes written
    std::vector<std::vector<point_chunk>> chunks; // by part; empty: not sorted
    std::vector<uint8_t> sorted;                  // by part: its lines are in the chunks
};

// Which list a file holds: the triangles name its lines by their v or their vt.
enum class point_list { points, texture_points };

// Sorts the lines of the work file `points` (its name, as slot_open takes it; `lines`
// of them; the points or the texture points) that the parts of `groups` use, from the
// triangles in `faces`.
void sort_points(point_buckets& buckets, const material_groups& groups, face_buckets& faces,
                 const rt_string* points, int64_t lines, point_list list);

// Reads one part's lines in order, a chunk at a time.
struct point_bucket_reader {
    point_buckets* buckets = nullptr; // none: the part's lines are read from the file
    size_t part = 0;
    size_t chunk = 0; // the chunk held next
    std::vector<uint8_t> bytes;
    size_t at = 0;     // the next entry in `bytes`
    bool lost = false; // a read failed, or a line was not there
};

// Starts the reader on `part`: reading from its chunks when the part was sorted.
void point_bucket_start(point_bucket_reader& reader, point_buckets& buckets, size_t part);

// Line k of the points file (0-based), its bytes without the line end, when the part's
// chunks have it as their next line at or after the ones handed out; false when it is
// to be read from the file (the reader then stays lost for the part).
bool point_bucket_line(point_bucket_reader& reader, int64_t k, std::string_view& line);

// Closes the scratch file and frees the memory.
void point_buckets_close(point_buckets& buckets);

// Seam for tests: false makes sort_points sort nothing, so that every Shape reads its
// points from the file; the tests hold the two ways against each other.
extern bool point_sorting;
