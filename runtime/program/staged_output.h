// The program's output file in a batch run: written under a temporary name beside
// it and put in its place whole only when the program says it is finished, so that a
// run that stops early (an error answered No, a critical error, a signal, a full
// disk) leaves the file that was there before, or none, never a half-written one.
// Without staging (the window) the file is written in place, as it is named.
#pragma once
#include "runtime/strings/rt_string.h"

#include <string>

// Turns staging on or off; before the program thread starts.
void set_output_staging(bool staged);

// The name to open the output file `name` under: `name` itself, or with staging the
// new temporary file's name (a temporary string), which the end of the process
// removes unless finish_output_file put it in place first. Program thread.
rt_string* output_file_name(rt_string* name);

// Puts the staged file in the place of the name it stands for. A failure is an error
// of the running statement that names the file: 70 when the system does not allow
// it, 76 when a directory on the way is gone, 75 otherwise. Nothing without staging.
// Program thread.
void finish_output_file();

// The name the program gave for `name` (code page 437): the output file's own name
// when `name` is its temporary one, else `name`.
std::string output_file_given_name(const std::string& name);
