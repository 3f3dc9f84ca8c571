// The scan's point store: positions come back exactly, in any order, from the scratch
// file, from memory when the scratch file cannot be had, and as far as they can be
// read back when a transfer of the scratch file fails.
#include "converter/point_store.h"
#include "runtime/files/host_files_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <random>
#include <vector>

namespace {
// Points of exact, distinct, awkward values: no two coordinates alike.
std::vector<double> made_points(int64_t count) {
    std::vector<double> xyz;
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    for (int64_t i = 0; i < 3 * count; ++i) xyz.push_back(any(random) / 3);
    return xyz;
}

int descriptors() {
    auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<int>(std::distance(begin(entries), end(entries)));
}

int refused_open(const char*, int, mode_t) {
    errno = EACCES;
    return -1;
}
int refused_temporary(char*) {
    errno = EACCES;
    return -1;
}
// Writes work for the first block only, as on a disk that fills.
int writes = 0;
ssize_t filling_pwrite(int handle, const void* bytes, size_t count, off_t offset) {
    if (++writes > 1) {
        errno = ENOSPC;
        return -1;
    }
    return system_file_calls.pwrite(handle, bytes, count, offset);
}
ssize_t failing_pread(int, void*, size_t, off_t) {
    errno = EIO;
    return -1;
}

void no_scratch_file() {
    host_calls.open = refused_open;
    host_calls.make_temporary = refused_temporary;
}
void no_unnamed_files() {
    host_calls.open = refused_open;
}
void a_filling_disk() {
    writes = 0;
    host_calls.pwrite = filling_pwrite;
}
void unreadable_scratch_file() {
    host_calls.pread = failing_pread;
}

TEST(point_store, gives_back_every_point_exactly_in_any_order) {
    constexpr int64_t count = 5 * point_block + 77;
    const std::vector<double> xyz = made_points(count);
    struct row {
        const char* label;
        void (*setup)();
        bool on_disk;          // the scratch file is kept to the end
        int64_t readable_from; // lookups of points below this fail (lost)
    } rows[] = {
        {"a scratch file", nullptr, true, 0},
        {"no scratch file: memory", no_scratch_file, false, 0},
        {"a named scratch file", no_unnamed_files, true, 0},
        {"a disk that fills: memory, nothing lost", a_filling_disk, false, 0},
        {"a scratch file that cannot be read", unreadable_scratch_file, false, 5 * point_block},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        int before = descriptors();
        host_calls = system_file_calls;
        if (r.setup) r.setup();
        point_store store;
        point_store_reset(store);
        EXPECT_LT(store.slot, 0); // the scratch file is made for the first whole block
        std::vector<int64_t> order;
        for (int64_t k = 1; k <= count; ++k) {
            point_store_append(store, &xyz[static_cast<size_t>(3 * (k - 1))]);
            order.push_back(k);
            if (k == point_block - 1) {
                EXPECT_LT(store.slot, 0) << "fewer points than a block make no file";
            } else if (k == point_block) {
                EXPECT_EQ(store.slot >= 0, r.setup != no_scratch_file);
            }
            if (k % 1000 == 0) { // lookups among the appends, as with faces among points
                double p[3];
                if (k > r.readable_from) {
                    ASSERT_TRUE(point_store_get(store, k, p));
                    EXPECT_EQ(p[0], xyz[3 * (k - 1)]);
                }
            }
        }
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        for (int64_t k : order) {
            double p[3] = {NAN, NAN, NAN};
            bool found = point_store_get(store, k, p);
            ASSERT_EQ(found, k > r.readable_from) << "point " << k;
            if (!found) continue;
            for (int i = 0; i < 3; ++i) ASSERT_EQ(p[i], xyz[static_cast<size_t>(3 * (k - 1) + i)]);
        }
        EXPECT_EQ(store.slot >= 0, r.on_disk);
        if (r.on_disk) { // the memory held is one block, whatever the count
            EXPECT_TRUE(store.all.empty());
            EXPECT_LE(store.tail.capacity(), static_cast<size_t>(3 * point_block));
        }
        point_store_close(store);
        host_calls = system_file_calls;
        EXPECT_EQ(descriptors(), before);
    }
}
} // namespace
