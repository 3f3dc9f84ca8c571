// File channels (placeholder until the file channels land).
#include "runtime/files/file_channels.h"

void close_all_channels() {}
