// The key queue: a single-writer, single-reader ring without a lock. The writer
// stores the slot and then publishes `tail` with release order; the reader acquires
// `tail`, reads the slot and then publishes `head`. Each append also raises a wake
// counter, on which a reader with nothing to read sleeps.
#include "runtime/screen/key_queue.h"

#include "runtime/core/host_threads.h"
#include "runtime/core/rt_error.h"
#include "runtime/core/wake_counter.h"
#include "runtime/strings/rt_string.h"

#include <atomic>

namespace {
constexpr uint8_t first_offset = 30;
constexpr uint8_t past_last_offset = 62;

struct key_slot {
    std::atomic<uint8_t> character{0};
    std::atomic<uint8_t> scan{0};
};

key_slot slots[16];
std::atomic<uint8_t> head{first_offset};
std::atomic<uint8_t> tail{first_offset};
wake_counter arrivals;

uint8_t advance(uint8_t offset) {
    offset = static_cast<uint8_t>(offset + 2);
    return offset == past_last_offset ? first_offset : offset;
}

key_slot& slot_at(uint8_t offset) {
    return slots[(offset - first_offset) / 2];
}
} // namespace

bool key_queue_append(uint8_t character, uint8_t scan) {
    uint8_t at = tail.load(std::memory_order_relaxed);
    uint8_t next = advance(at);
    if (next == head.load(std::memory_order_acquire)) return false;
    slot_at(at).character.store(character, std::memory_order_relaxed);
    slot_at(at).scan.store(scan, std::memory_order_relaxed);
    tail.store(next, std::memory_order_release);
    wake_raise(arrivals);
    return true;
}

std::optional<key_entry> take_key_entry() {
    if (pending_error != 0) return std::nullopt;
    host_sleep_ms(0);
    uint8_t at = head.load(std::memory_order_relaxed);
    if (at == tail.load(std::memory_order_acquire)) return std::nullopt;
    key_entry key{slot_at(at).character.load(std::memory_order_relaxed),
                  slot_at(at).scan.load(std::memory_order_relaxed)};
    head.store(advance(at), std::memory_order_release);
    return key;
}

rt_string* take_key() {
    std::optional<key_entry> key = take_key_entry();
    if (!key) return string_new(0, true);
    bool extended = key->character == 0 && key->scan != 0;
    rt_string* text = string_new(extended ? 2 : 1, true);
    text->text[0] = key->character;
    if (extended) text->text[1] = key->scan;
    return text;
}

int key_queue_length() {
    int waiting = (tail.load(std::memory_order_acquire) - head.load(std::memory_order_acquire)) / 2;
    return waiting < 0 ? waiting + 16 : waiting;
}

uint64_t key_arrivals() {
    return wake_count(arrivals);
}

void wait_for_key_arrival(uint64_t seen, int64_t limit_ms) {
    wake_wait(arrivals, seen, limit_ms);
}

void wake_key_reader() {
    wake_raise(arrivals);
}
