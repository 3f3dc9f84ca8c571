// Message boxes answered from a script instead of a window, for the unit tests and
// the headless harness.
#pragma once
#include "runtime/core/message_box.h"

#include <deque>
#include <string>
#include <vector>

struct shown_box {
    std::string title;
    std::string text;
    box_buttons buttons;
};

// From now on boxes are answered from the script below instead of shown.
void answer_boxes_from_script();

// Boxes shown so far by this process, oldest first.
std::vector<shown_box> shown_boxes();

// Answers for the next boxes, in order; when they run out a box gets OK or No.
void answer_boxes(std::deque<box_answer> answers);

// Forgets the boxes shown and the answers left.
void reset_boxes();
