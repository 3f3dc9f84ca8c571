// File channels: file numbers bound to host file slots; open, close, delete.
#pragma once
#include <cstdint>

// Closes every open channel whatever error is pending: the shutdown's last duty
// (update thread, after the program thread has stopped).
void close_all_channels();
