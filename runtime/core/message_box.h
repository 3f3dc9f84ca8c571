// Modal message boxes: a title, text with line feeds as line breaks, OK or Yes/No
// buttons. The text is code page 437, the screen's character set. Every box is also
// written to standard error. The call blocks the calling thread until answered.
#pragma once
#include <cstdint>
#include <string_view>

enum class box_buttons : uint8_t { ok, yes_no };
enum class box_answer : uint8_t { ok, yes, no };

// `system_modal` keeps the box above every other window.
box_answer message_box(std::string_view text, std::string_view title, box_buttons buttons,
                       bool system_modal);

// Diagnostics of the runtime: a box titled "Alert" with an OK button.
void alert_box(std::string_view text);
void alert_number(int64_t number);

// A start that cannot go on (the window's command line refused, no usable display
// mode, no thread): `line` (UTF-8, one line) on standard error and, since a user who
// started the program from a desktop never sees that, `problem` (UTF-8) in a box
// titled "Quillform" with OK when `with_box` is set, standard error is no terminal
// (a shell's user has read the line already, and is not held up by a box) and a
// display can show one. Returns once the box is answered, or at once without one.
void report_start_failure(std::string_view line, std::string_view problem, bool with_box);

// The main window, for which boxes are transient once it exists (0 = none).
void message_box_set_owner(unsigned long window);

// Replaces the on-screen box, for the headless harness and unit tests; null restores
// it. The record on standard error is written either way.
using message_box_handler = box_answer (*)(std::string_view text, std::string_view title,
                                           box_buttons buttons);
void message_box_set_handler(message_box_handler handler);

// The on-screen box itself (host_message_box_x11.cpp). Returns false when no display
// could be opened.
bool show_message_window(std::string_view text, std::string_view title, box_buttons buttons,
                         bool system_modal, unsigned long owner, box_answer& answer);
