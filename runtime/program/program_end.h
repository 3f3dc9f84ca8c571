// The program end: files closed, "Press any key to continue" on the bottom row, a
// key press, then the update thread ends the process.
#pragma once

// The converter's last step. Program thread; never returns.
[[noreturn]] void program_end();

// Whether the program end shows its prompt and waits for a key (the default). A run
// without a window and keyboard ends right after closing the files instead. Set
// before the program thread starts.
void set_end_key_wait(bool wait);
