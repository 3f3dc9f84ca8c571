// Message boxes: the record on standard error, the test hand-over and the answer
// when no box can be shown. The window itself is host_message_box_x11.cpp.
#include "runtime/core/message_box.h"

#include "runtime/charset/code_page.h"
#include "runtime/core/host_process.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace {
std::atomic<unsigned long> owner_window{0};
std::atomic<message_box_handler> handler{nullptr};

const char* answer_name(box_answer answer) {
    switch (answer) {
    case box_answer::ok: return "OK";
    case box_answer::yes: return "Yes";
    case box_answer::no: return "No";
    }
    return "?";
}

void record(std::string_view text, std::string_view title) {
    std::string out = "--- " + utf8_from_cp437(title) + " ---\n" + utf8_from_cp437(text) + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}
} // namespace

box_answer message_box(std::string_view text, std::string_view title, box_buttons buttons,
                       bool system_modal) {
    record(text, title);
    // What a box that cannot be shown at all answers: nobody said No, so the program
    // goes on as after Yes (or OK); the record above is all the user gets.
    const box_answer unanswered = buttons == box_buttons::ok ? box_answer::ok : box_answer::yes;
    box_answer answer = unanswered;
    if (message_box_handler replacement = handler.load()) {
        answer = replacement(text, title, buttons);
    } else if (!show_message_window(text, title, buttons, system_modal, owner_window.load(),
                                    answer)) {
        answer = unanswered;
    }
    std::fprintf(stderr, "--- answered %s\n", answer_name(answer));
    std::fflush(stderr);
    return answer;
}

void alert_box(std::string_view text) {
    message_box(text, "Alert", box_buttons::ok, false);
}

void alert_number(int64_t number) {
    alert_box(std::to_string(number));
}

void report_start_failure(std::string_view line, std::string_view problem, bool with_box) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (!with_box || host_error_output_is_terminal()) return;
    std::string text = "Quillform cannot start:\n" + cp437_shown_from_utf8(problem);
    box_answer answer = box_answer::ok;
    if (message_box_handler replacement = handler.load())
        replacement(text, "Quillform", box_buttons::ok);
    else
        show_message_window(text, "Quillform", box_buttons::ok, false, 0, answer);
}

void message_box_set_owner(unsigned long window) {
    owner_window.store(window);
}

void message_box_set_handler(message_box_handler replacement) {
    handler.store(replacement);
}
