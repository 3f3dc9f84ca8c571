// The converter's main routine (placeholder until the converter lands).
#include "converter/converter_main.h"

#include "runtime/frame/statement.h"

void converter_main() { stop_program_thread(); }
