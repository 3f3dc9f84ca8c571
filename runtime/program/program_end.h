// The program end: files closed, "Press any key to continue" on the bottom row, a
// key press, then the update thread ends the process.
#pragma once

// The converter's last step. Program thread; never returns.
[[noreturn]] void program_end();
