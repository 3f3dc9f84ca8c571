// Message boxes answered from a script, for unit tests and the headless harness.
#include "tests/test_support.h"

#include <mutex>

namespace {
// Guards both lists; each function below that touches either one holds it.
std::mutex boxes_lock;
std::vector<shown_box> boxes;
std::deque<box_answer> answers;

box_answer scripted_answer(std::string_view text, std::string_view title, box_buttons buttons) {
    std::lock_guard<std::mutex> hold(boxes_lock);
    boxes.push_back({std::string(title), std::string(text), buttons});
    // The box is already recorded here, so unscripted ones still show up in shown_boxes.
    if (answers.empty()) return buttons == box_buttons::ok ? box_answer::ok : box_answer::no;
    box_answer answer = answers.front();
    answers.pop_front();
    return answer;
}
} // namespace

void answer_boxes_from_script() {
    message_box_set_handler(scripted_answer);
}

std::vector<shown_box> shown_boxes() {
    std::lock_guard<std::mutex> hold(boxes_lock);
    // Copied under the lock, so later boxes don't alter the caller's list.
    return boxes;
}

void answer_boxes(std::deque<box_answer> next) {
    std::lock_guard<std::mutex> hold(boxes_lock);
    // Replaces the script: unused answers from an earlier call are dropped, not queued first.
    answers = std::move(next);
}

void reset_boxes() {
    std::lock_guard<std::mutex> hold(boxes_lock);
    boxes.clear();
    answers.clear();
}
