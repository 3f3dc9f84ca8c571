// Storage of the cross-thread flags; their meaning is documented in flags.h.
#include "runtime/core/flags.h"

std::atomic<int32_t> check_requested{0};
std::atomic<uint8_t> pause_requested{0};
std::atomic<uint8_t> stop_requested{0};
std::atomic<uint8_t> end_requested{0};
std::atomic<uint32_t> close_requested{0};
std::atomic<uint32_t> threads_stopped{0};
std::atomic<int32_t> exit_code{0};
std::atomic<int32_t> auto_display{1};
std::atomic<bool> window_exists{false};
std::atomic<bool> fbo_supported{false};
