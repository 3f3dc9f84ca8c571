// Answers typed ahead: whole lines of keys that the line input statement takes, one
// line per statement, before it looks at the key queue. They go through the line
// editor key by key, so the screen shows them exactly as if they had been typed;
// but each is one field, taken as it is, commas and quotes included (the names of a
// command line are not split as typed text is). Program thread only.
#pragma once
#include "runtime/screen/key_table.h"

#include <optional>
#include <string>

// Queues one answer (code page 437 bytes); the statement that takes it ends it with
// Enter. Before the program thread starts, or on it.
void type_ahead(const std::string& answer);

// Makes the next queued answer the current one. Called as a statement starts; true
// when there was one.
bool start_typed_answer();

// The next key of the current answer as the queue would hand it over, or none when
// the answer has been typed out and its Enter given.
std::optional<key_entry> take_typed_key();

// Test seam: answers still queued, the current one included while keys of it remain.
size_t typed_answers_waiting();
