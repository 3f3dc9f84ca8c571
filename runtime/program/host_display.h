// The host's display connection as a whole, before any window or dialog exists.
#pragma once
#include <string>

// Prepares the display library for use from several threads (the window, message
// boxes and key states each talk to it). First thing in the process, before any
// other call into it.
void host_display_allow_threads();

// Empty when the display that the window would open on answers; else what is wrong
// (UTF-8), naming the way to convert without a display.
std::string host_display_problem();
