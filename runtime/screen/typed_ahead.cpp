// The typed-ahead answers: a queue of lines and the line being typed.
#include "runtime/screen/typed_ahead.h"

#include <deque>

namespace {
std::deque<std::string> queued;
std::string current; // keys of the answer being typed, its Enter included
size_t next_key = 0; // index into current
} // namespace

void type_ahead(const std::string& answer) {
    queued.push_back(answer + '\r');
}

bool start_typed_answer() {
    current.clear();
    next_key = 0;
    if (queued.empty()) return false;
    current = std::move(queued.front());
    queued.pop_front();
    return true;
}

std::optional<key_entry> take_typed_key() {
    if (next_key >= current.size()) return std::nullopt;
    return key_entry{static_cast<uint8_t>(current[next_key++]), 0};
}

size_t typed_answers_waiting() {
    return queued.size() + (next_key < current.size() ? 1 : 0);
}
