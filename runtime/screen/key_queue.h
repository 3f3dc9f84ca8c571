// The key queue: sixteen two-byte slots (character, scan code) between the window
// thread, its only writer, and the program thread, its only reader. At most fifteen
// keys wait; the offsets run 30, 32, ... 60 as in the PC's keyboard buffer.
#pragma once
#include <cstdint>

struct rt_string;

// Appends an entry; false (and the key is lost) when fifteen already wait.
// Window thread (or the headless harness standing in for it).
bool key_queue_append(uint8_t character, uint8_t scan);

// The next key as a temporary string: empty when none waits, one byte for a
// character, two bytes (0, scan) for an extended key. Never waits; yields once.
// Empty while an error is pending. Program thread.
rt_string* take_key();

// Number of waiting keys.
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
