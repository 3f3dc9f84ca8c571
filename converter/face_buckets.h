// The runs and triangles of a scene's Shapes, sorted by Shape in one pass. A Shape of
// a scene of several takes its triangles run by run: each run is a record of the runs'
// scratch file and a seek into the faces work file. Where the material changes at
// every face, the parts' runs lie one among a thousand others, so that each Shape
// read the runs' file and the faces file a small piece at a time, all over (the grid
// whose 1,000 materials change at every face: 2.27 million reads, 10.9 s). So before
// the first Shape, the runs are taken in file order and the faces file is read once
// from its start, and each run goes to the bucket of its part, its triangles after
// it: a stretch of one scratch file per part, filled through a small buffer each.
//
// A Shape then takes a sorted run from its bucket, in the statements that would have
// read it, which give the same values; the runs that were not sorted it reads as
// before. The sort reads the faces file as the field reader would, through
// plain_index_statement, and stops, quietly, at the first run it cannot take so: a
// line that is not a plain statement, a run that does not begin where the one before
// it ended, or a read or a write that failed. So whatever would fail to be read
// still fails in the statement that reads it.
#pragma once
#include "converter/material_groups.h"

#include <cstdint>
#include <vector>

struct rt_string;

// A record of a bucket: a run (its face_run), or a triangle of the run before it as
// the faces file holds it: v, vt three times.
struct bucket_record {
    int32_t values[6];
};
static_assert(sizeof(bucket_record) == sizeof(face_run));

// Records a bucket's reader holds at a time: a run of more triangles is read from the
// faces file, where one seek serves all of them, and its bucket holds the run alone.
constexpr int64_t bucket_reader_records = 64 * 1024 / sizeof(bucket_record);

struct face_buckets {
    int32_t slot = -1;            // the scratch file, -1 when nothing was sorted
    uint32_t sorted_runs = 0;     // the runs before this one (in file order) are sorted
    std::vector<int64_t> start;   // by part: where its stretch begins, in records
    std::vector<int64_t> written; // by part: the records in it
};

// Sorts the runs of `groups` and their triangles from the faces work file `faces`
// (its name, as open_file takes it), for a scene of several Shapes. Raises no error
// and changes no channel: a run it could not sort is simply not sorted.
void sort_faces(face_buckets& buckets, material_groups& groups, const rt_string* faces);

// Reads one part's bucket in order, a block at a time.
struct bucket_reader {
    size_t part = 0;
    int64_t next = 0; // the part's record handed out next
    std::vector<bucket_record> block;
    int64_t block_first = 0; // the part's record held in block[0]
    bool lost = false;       // a read failed: the rest of the part is read as before
};

// Run `index` of the reader's part, its next run, into `run` when it was sorted; then
// `triangles` tells whether its triangles are had too (bucket_take hands them out),
// else they are read from the faces file. False when the run is to be had as before.
bool bucket_run(face_buckets& buckets, bucket_reader& reader, uint32_t index, face_run& run,
                bool& triangles);

// The next triangle of the run that bucket_run said is had.
const bucket_record& bucket_take(bucket_reader& reader);

// Closes the scratch file and frees the memory.
void face_buckets_close(face_buckets& buckets);

// The runs a Shape has on average at least, or sort_faces sorts nothing (its Shapes
// seek to their few runs); a seam for tests, which sort the runs of small models.
extern uint64_t face_sorting_least_runs;

// Seam for tests: false makes sort_faces sort nothing, so that every run is read from
// the faces file; the tests hold the two ways against each other.
extern bool face_sorting;
