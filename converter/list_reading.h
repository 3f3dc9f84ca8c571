// Reading the lists a scene of the model's own form is made of, wherever a Shape's
// items lie in them: the lines of the points and texture points work files through
// their channels (a seek to the nearest line whose offset the scan kept, then the
// lines up to the wanted one, each a numbered statement), the normals' lines from
// their scratch file, and the triangles' normal indices from theirs, in blocks.
#pragma once
#include "converter/line_index.h"
#include "converter/scratch_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct converter_variables;
struct point_bucket_reader;

// Where a list's work file stands, so that its line k can be read; the statements
// of its seeks and of the lines it passes over.
struct line_reader {
    int32_t file_number;
    uint32_t seek_line, pass_line;
    const line_index* lines = nullptr;
    int64_t next = INT64_MAX;              // the line the channel reads next; none yet
    point_bucket_reader* sorted = nullptr; // the Shape's own lines, or none
};

// Brings the reader's channel to line k. False when one of its statements failed:
// the reader's place is then unknown, and its next line is reached by a seek.
bool reach_line(converter_variables& v, line_reader& r, int64_t k);

// Line k of the points file into work_line, trimmed (statements 143 to 145); from the
// Shape's sorted lines where it has them (point_buckets.h).
bool read_point_line(converter_variables& v, line_reader& r, int64_t k);

// Line k of the texture points file read into tex_u and tex_v: the reads of the
// statement at 167, which the caller ends. False when reaching the line failed.
bool read_texture_point(converter_variables& v, line_reader& r, int64_t k);

// The reader's place, lost by a failed statement of the caller's own.
bool reader_lost(line_reader& r);

// Lines of a scratch file of text lines (the normals').
struct text_reader {
    int64_t next = INT64_MAX; // the line handed out next; none yet
    int64_t at = 0;           // where it begins in the file
    std::string bytes;        // read ahead, from bytes_at on
    int64_t bytes_at = 0;
    int64_t fill = 0; // bytes the next read takes: few after a seek, more as it reads on
};

// Line k of the file (its line offsets kept at `lines`). False, with the runtime error
// raised, when the file's bytes could not be had.
bool read_text_line(scratch_file& file, const line_index& lines, text_reader& r, int64_t k,
                    std::string_view& line);

// Normal indices of a run's triangles, three int32 a triangle, read in blocks.
struct triple_reader {
    int64_t next = 0; // the triangle read next, among those with normals
    std::vector<int32_t> block;
    size_t at = 0;
};

// The next triangle's normal indices; the run has `left` triangles after this one.
// False, with the runtime error raised, when they could not be had.
bool read_triple(scratch_file& file, triple_reader& r, int64_t left, int32_t triple[3]);
