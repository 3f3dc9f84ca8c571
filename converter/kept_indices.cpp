// The texture indices a vertex index list kept for the texture index list.
#include "converter/kept_indices.h"

#include "converter/converter_variables.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"

#include <algorithm>

namespace {
constexpr int64_t face_bytes = 3 * sizeof(int32_t);
// A block holds whole faces only, so no face straddles two fetches, and face / block_faces is the
// index of its block in block_offsets.
constexpr int64_t block_faces = scratch_block / face_bytes;

bool faces_file_open() {
    return pending_error == 0 && channel_lookup(faces_file_number) == channel_open;
}
} // namespace

bool keep_before_read(kept_indices& kept, bool keeping) {
    // kept.faces counts the faces already kept, so it divides evenly just before the first face of
    // each block. The position has to be taken here, since the read that follows moves the channel
    // past that face. An error raised while taking it is caught by the test in the return.
    if (keeping && kept.faces % block_faces == 0) {
        keeping = faces_file_open();
        if (keeping) kept.block_offsets.push_back(channel_position(faces_file_number));
    }
    return keeping && pending_error == 0;
}

bool keep_after_read(kept_indices& kept, bool keeping, const int32_t texture[3]) {
    keeping = keeping && pending_error == 0;
    if (keeping) {
        scratch_append(kept.file, texture, face_bytes);
        ++kept.faces;
    }
    return keeping;
}

void keep_whole(kept_indices& kept) {
    if (!faces_file_open()) return;
    kept.end = channel_position(faces_file_number);
    kept.whole = true;
}

bool kept_usable(const kept_indices& kept) {
    return kept.whole && faces_file_open();
}

const int32_t* kept_texture_indices_of(kept_indices& kept, std::vector<int32_t>& block,
                                       int64_t face) {
    int64_t in_block = face % block_faces;
    // Only a block's first face fetches, so the caller must go through the faces in order with the
    // same vector. The last block may be short: with block_faces + 5 faces kept, face block_faces
    // fetches 5.
    if (in_block == 0) {
        int64_t count = std::min(block_faces, kept.faces - face);
        block.resize(static_cast<size_t>(3 * count));
        if (scratch_fetch(kept.file, face * face_bytes, block.data(), count * face_bytes) !=
            host_ok) {
            seek_channel(faces_file_number,
                         kept.block_offsets[static_cast<size_t>(face / block_faces)]);
            return nullptr;
        }
    }
    // Points into `block`, so it holds only until the next block is fetched.
    return &block[static_cast<size_t>(3 * in_block)];
}
