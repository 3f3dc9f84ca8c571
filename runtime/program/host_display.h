// The host's display connection as a whole, before any window or dialog exists.
#pragma once

// Prepares the display library for use from several threads (the window, message
// boxes and key states each talk to it). First thing in the process, before any
// other call into it.
void host_display_allow_threads();
