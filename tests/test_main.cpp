// Entry point of every unit test program: the runtime's pools are prepared once,
// message boxes are answered by the tests, and death tests re-run the program so
// that each starts single-threaded.
#include "tests/test_support.h"

#include "runtime/frame/static_pool.h"
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {
std::mutex boxes_lock;
std::vector<shown_box> boxes;
std::deque<box_answer> answers;

box_answer scripted_answer(std::string_view text, std::string_view title, box_buttons buttons) {
    std::lock_guard<std::mutex> hold(boxes_lock);
    boxes.push_back({std::string(title), std::string(text), buttons});
    if (answers.empty()) return buttons == box_buttons::ok ? box_answer::ok : box_answer::no;
    box_answer answer = answers.front();
    answers.pop_front();
    return answer;
}
} // namespace

std::vector<shown_box>& shown_boxes() { return boxes; }

void answer_boxes(std::deque<box_answer> next) {
    std::lock_guard<std::mutex> hold(boxes_lock);
    answers = std::move(next);
}

void reset_boxes() {
    std::lock_guard<std::mutex> hold(boxes_lock);
    boxes.clear();
    answers.clear();
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    static_pool_init();
    string_pool_init();
    message_box_set_handler(scripted_answer);
    return RUN_ALL_TESTS();
}
