// The key queue's wake of the line editor, which sleeps until a key arrives. Each
// sleep here has no time limit, so a wake that is lost hangs the test instead of
// passing it.
#include "runtime/screen/key_queue.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

#include <thread>

namespace {
// The reader's pattern: note the arrivals, look, and sleep only when nothing was
// there. Keys appended by another thread all arrive, in order.
TEST(key_queue_wake, appended_keys_wake_the_reader) {
    constexpr int keys = 100;
    std::thread writer([] {
        for (int i = 0; i < keys; ++i)
            while (!key_queue_append(static_cast<uint8_t>('0' + i % 10), 0x0B)) continue;
    });
    for (int read = 0; read < keys;) {
        uint64_t seen = key_arrivals();
        int32_t mark = temp_mark();
        rt_string* key = take_key();
        if (key->length == 1) {
            EXPECT_EQ(key->text[0], '0' + read % 10);
            ++read;
        } else {
            wait_for_key_arrival(seen, -1);
        }
        temp_cleanup(mark, 0);
    }
    writer.join();
    EXPECT_EQ(key_queue_length(), 0);
}

TEST(key_queue_wake, the_reader_is_woken_without_a_key) {
    uint64_t seen = key_arrivals();
    std::thread waker([] { wake_key_reader(); });
    wait_for_key_arrival(seen, -1);
    waker.join();
    EXPECT_EQ(key_queue_length(), 0);
}
} // namespace
