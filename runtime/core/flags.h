// The process-wide flags and counters through which the four threads cooperate.
// None is protected by a lock: each has one writer (or an atomic read-modify-write
// where two threads may write) and its readers poll it with short sleeps.
#pragma once
#include <atomic>
#include <cstdint>

// The program thread must run statement_check after the statement it is executing.
// Set by rt_error (program thread), the Pause key (window thread) and the shutdown
// (update thread); cleared by statement_check.
extern std::atomic<int32_t> check_requested;

// Bit 0: the Pause key holds the program thread in statement_check. Keyboard only.
extern std::atomic<uint8_t> pause_requested;

// Every thread but the window thread must stop. Update thread, at shutdown only.
extern std::atomic<uint8_t> stop_requested;

// The update thread must begin the shutdown. Program end, No in the error dialog,
// the Break key.
extern std::atomic<uint8_t> end_requested;

// Bit 0: the window's close box was pressed. Bit 1: Break while the program
// handles closing itself (never in this system).
extern std::atomic<uint32_t> close_requested;

// Bit 0 program thread stopped, bit 1 timer thread stopped; the shutdown waits for 3.
// Updated with fetch_or, since both threads may stop at the same moment.
extern std::atomic<uint32_t> threads_stopped;

// Status handed to the operating system at the end of the shutdown.
extern std::atomic<int32_t> exit_code;

// Non-zero: the update thread builds display frames. -1 asks for one last frame,
// after which the frame builder stores 0. Line editor, program end, frame builder.
extern std::atomic<int32_t> auto_display;

// The window exists (window thread).
extern std::atomic<bool> window_exists;

// "GL_EXT_framebuffer_object" is available (window thread).
extern std::atomic<bool> fbo_supported;
