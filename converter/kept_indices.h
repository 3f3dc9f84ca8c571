// The texture indices of every face as a vertex index list read them from the faces
// file, kept for the texture index list that follows, which would read the file again
// for them: the template's scene and a one-Shape scene of the model's own form both
// take them. The vertex list keeps a face only while every read has gone without an
// error; the texture list takes them in the statements that would have read them,
// which give the same values, and goes back to the file from the first face of a
// block that cannot be had.
#pragma once
#include "converter/scratch_file.h"

#include <cstdint>
#include <vector>

struct kept_indices {
    bool wanted = false; // a texture index list follows
    bool whole = false;  // every face read, each without an error
    scratch_file file;   // t1, t2, t3 of each face
    int64_t faces = 0;
    std::vector<int64_t> block_offsets; // the faces file's position at each block's first face
    int64_t end = 0;                    // its position after the last face
};

// Before the vertex list reads its next face: whether it still keeps, `keeping` so far
// and nothing pending, the faces file open; notes the file's position at a block's
// first face.
bool keep_before_read(kept_indices& kept, bool keeping);

// After the read: whether it still keeps, and if so the face's texture indices kept.
bool keep_after_read(kept_indices& kept, bool keeping, const int32_t texture[3]);

// The vertex list read its last face, each without an error: the texture list may take
// them, and the faces file's position after them is noted.
void keep_whole(kept_indices& kept);

// Whether the texture list can take the kept indices now: all kept, nothing pending,
// the faces file open.
bool kept_usable(const kept_indices& kept);

// The kept texture indices of face `face`, from `block`, which holds the face's block
// (fetched at each block's first face); null when that block cannot be had, with the
// faces file put back at the block's first face, so that the list reads on from there.
const int32_t* kept_texture_indices_of(kept_indices& kept, std::vector<int32_t>& block,
                                       int64_t face);
