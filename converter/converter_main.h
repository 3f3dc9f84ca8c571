// The converter's main routine: banner, questions, the scan and the VRML writer.
#pragma once

// The program thread's procedure. Never returns.
[[noreturn]] void converter_main();
