// The structures a scene of the model's own form is written from, each against a
// plain model of what it must give: scratch files (a block in memory, the rest on
// disk, every failure raised by the read that meets it), the sampled line offsets of
// the lists' work files, and the sets of a Shape's items with their ranks, in memory
// and spilled to disk.
#include "converter/index_set.h"
#include "converter/line_index.h"
#include "converter/scratch_file.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/host_files_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <set>
#include <string>

namespace {
int refused_unnamed(const char* path, int flags, mode_t mode) {
    if (flags & O_TMPFILE) {
        errno = EACCES;
        return -1;
    }
    return system_file_calls.open(path, flags, mode);
}
int refused_temporary(char*) {
    errno = EACCES;
    return -1;
}
ssize_t failing_pread(int, void*, size_t, off_t) {
    errno = EIO;
    return -1;
}

class scratch_test : public testing::Test {
  protected:
    void SetUp() override {
        host_calls = system_file_calls;
        pending_error = 0;
    }
    void TearDown() override {
        host_calls = system_file_calls;
        pending_error = 0;
    }
};

// Bytes of all sizes appended across blocks, some replaced, read back at any offset:
// as a string holding the same bytes says.
TEST_F(scratch_test, gives_back_what_was_appended_and_replaced) {
    scratch_file file;
    std::string model;
    std::mt19937 random(5);
    while (model.size() < 5 * scratch_block + 123) {
        std::string piece(1 + random() % 9000, '\0');
        for (char& c : piece) c = static_cast<char>(random());
        scratch_append(file, piece.data(), static_cast<int64_t>(piece.size()));
        model += piece;
    }
    EXPECT_EQ(file.size, static_cast<int64_t>(model.size()));
    EXPECT_GE(file.slot, 0);
    EXPECT_LE(file.block.capacity(), static_cast<size_t>(scratch_block));
    for (int i = 0; i < 200; ++i) {
        size_t at = random() % (model.size() - 20);
        std::string piece = "replaced" + std::to_string(i);
        scratch_overwrite(file, static_cast<int64_t>(at), piece.data(),
                          static_cast<int64_t>(piece.size()));
        model.replace(at, piece.size(), piece);
    }
    for (int i = 0; i < 500; ++i) {
        size_t at = random() % model.size();
        size_t count = std::min<size_t>(random() % 100000, model.size() - at);
        std::string back(count, '\0');
        ASSERT_TRUE(
            scratch_read(file, static_cast<int64_t>(at), back.data(), static_cast<int64_t>(count)));
        ASSERT_EQ(back, model.substr(at, count)) << at << " " << count;
    }
    EXPECT_EQ(pending_error, 0u);
    // Rewound, the file takes new bytes from the start.
    scratch_rewind(file);
    std::string fresh(scratch_block + 10, 'x');
    scratch_append(file, fresh.data(), static_cast<int64_t>(fresh.size()));
    std::string back(fresh.size(), '\0');
    ASSERT_TRUE(scratch_read(file, 0, back.data(), static_cast<int64_t>(back.size())));
    EXPECT_EQ(back, fresh);
    scratch_reset(file);
}

TEST_F(scratch_test, lost_or_unreadable_bytes_raise_an_error_when_wanted) {
    struct row {
        const char* label;
        void (*setup)();
        bool at_append; // the failure happens while appending (the file), else reading
    } rows[] = {
        {"no scratch file can be made",
         [] {
             host_calls.open = refused_unnamed;
             host_calls.make_temporary = refused_temporary;
         },
         true},
        {"a read that fails", nullptr, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        host_calls = system_file_calls;
        pending_error = 0;
        if (r.setup) r.setup();
        scratch_file file;
        std::string bytes(2 * scratch_block + 5, 'b');
        scratch_append(file, bytes.data(), static_cast<int64_t>(bytes.size()));
        EXPECT_EQ(pending_error, 0u); // nothing shown while nobody wants the bytes
        if (!r.at_append) host_calls.pread = failing_pread;
        char back[16];
        // The bytes still in memory are there either way.
        EXPECT_TRUE(scratch_read(file, 2 * scratch_block, back, 5));
        EXPECT_EQ(pending_error, 0u);
        EXPECT_FALSE(scratch_read(file, 10, back, 16));
        EXPECT_EQ(pending_error, r.at_append ? 70u : 75u);
        host_calls = system_file_calls;
        scratch_reset(file);
    }
}

// Line offsets of files of every length: the kept line at or before k is within the
// stride of it and has the offset that line has; the table never passes its bound.
TEST(line_index, finds_a_line_close_before_any_line) {
    for (int64_t lines : {int64_t{1}, int64_t{7}, int64_t{70000}, int64_t{400000}}) {
        SCOPED_TRACE(lines);
        line_index index;
        std::vector<int64_t> offsets;
        int64_t offset = 0;
        for (int64_t k = 0; k < lines; ++k) {
            offsets.push_back(offset);
            if (line_index_wants(index)) line_index_add(index, offset);
            line_index_count(index);
            offset += 5 + k % 13;
        }
        EXPECT_LE(index.offsets.size(), line_index_bound);
        EXPECT_LE(index.stride, std::max<int64_t>(1, 2 * lines / int64_t{line_index_bound} + 1));
        std::mt19937 random(3);
        for (int i = 0; i < 2000; ++i) {
            int64_t k = static_cast<int64_t>(random() % static_cast<uint32_t>(lines));
            int64_t at = -1;
            int64_t line = line_index_before(index, k, at);
            ASSERT_LE(line, k);
            ASSERT_GT(line, k - index.stride);
            ASSERT_EQ(at, offsets[static_cast<size_t>(line)]);
        }
        index = line_index{};
    }
}

class index_set_test : public scratch_test {};

// Shapes one after another over the same items: each set holds exactly its own items,
// whatever the Shapes before it held, and ranks them in order; in memory, and with
// more pages than memory holds, spilled to the scratch file.
TEST_F(index_set_test, holds_each_shapes_items_and_ranks_them) {
    struct row {
        const char* label;
        int64_t items;
        int64_t per_shape;
        bool spread; // items from everywhere, so that pages must spill
    } rows[] = {
        {"a small model", 1000, 300, false},
        {"pages in memory", 40 * index_page_bits, 5000, false},
        {"more pages than memory holds", int64_t{index_set_pages + 40} * index_page_bits, 30000,
         true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        index_set set;
        std::mt19937_64 random(11);
        for (int shape = 0; shape < 4; ++shape) {
            index_set_begin(set, r.items);
            std::set<int64_t> model;
            int64_t base = static_cast<int64_t>(random() % static_cast<uint64_t>(r.items));
            for (int64_t i = 0; i < r.per_shape; ++i) {
                int64_t k = r.spread
                                ? static_cast<int64_t>(random() % static_cast<uint64_t>(r.items))
                                : (base + static_cast<int64_t>(random() % 2000)) % r.items;
                model.insert(k);
                index_set_add(set, k);
            }
            index_set_finish(set);
            ASSERT_EQ(set.used, static_cast<int64_t>(model.size()));
            std::vector<int64_t> walked, batch;
            index_set_walk walk;
            while (index_set_next(set, walk, batch, 777))
                walked.insert(walked.end(), batch.begin(), batch.end());
            ASSERT_EQ(walked, std::vector<int64_t>(model.begin(), model.end()));
            int64_t rank = 0;
            for (int64_t k : model) ASSERT_EQ(index_set_rank(set, k), rank++) << k;
        }
        if (r.spread) {
            EXPECT_GE(set.file.slot, 0);
            EXPECT_LE(set.slots.size(), index_set_pages);
        }
        EXPECT_EQ(pending_error, 0u);
        index_set_close(set);
    }
}
} // namespace
