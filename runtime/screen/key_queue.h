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
