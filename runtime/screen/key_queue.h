// The key queue: sixteen two-byte slots (character, scan code) between the window
// thread, its only writer, and the program thread, its only reader. At most fifteen
// keys wait; the offsets run 30, 32, ... 60 as in the PC's keyboard buffer.
#pragma once
#include "runtime/screen/key_table.h"

#include <cstdint>
#include <optional>

struct rt_string;

// Appends an entry; false (and the key is lost) when fifteen already wait.
// Window thread (or the headless harness standing in for it).
bool key_queue_append(uint8_t character, uint8_t scan);

// The next key as it waits in the queue: a character 0 with a scan code is an
// extended key. None when no key waits or an error is pending. Never waits; yields
// once. Program thread.
std::optional<key_entry> take_key_entry();

// Test seam: the same key as a temporary string (empty for none, one byte for a
// character, two bytes (0, scan) for an extended key), and the number of waiting keys.
rt_string* take_key();
int key_queue_length();

// Keys appended so far (and wakes without a key). A reader notes it before it
// finds the queue empty and then sleeps until it changes, so that a key that
// arrives in between still ends the sleep.
uint64_t key_arrivals();

// Sleeps until key_arrivals() differs from `seen` or `limit_ms` have passed.
// Program thread.
void wait_for_key_arrival(uint64_t seen, int64_t limit_ms);

// Ends the reader's sleep without a key, so that it sees a stop at once.
void wake_key_reader();
