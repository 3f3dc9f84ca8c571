// The program's output file and the files that go in place with it. In a batch run
// the output is written in the run's stage, a private directory beside it, and put in
// its place whole only when the program says it is finished, so that a run that
// stops early (an error answered No, a critical error, a signal, a full disk) leaves
// the file that was there before, or none, never a half-written one; a run whose
// writes to it failed keeps the earlier file too, even when it went on. Without
// staging (the window) the output is written in place, as it is named.
//
// Companions (the converted images of a scene) are staged in every run and put in
// place just before the output: each under a name that no other file there has
// (never replacing one), so that runs at once, and runs that fail, cannot change the
// files another run put there.
#pragma once
#include "runtime/strings/rt_string.h"

#include <string>

// Turns staging on or off; before the program thread starts.
void set_output_staging(bool staged);

// The name to open the output file `name` under: `name` itself, or with staging the
// staged file's name (a temporary string), which the end of the process removes
// unless finish_output_file put it in place first. Also notes where the output
// really goes, for output_real_directory. Program thread.
rt_string* output_file_name(rt_string* name);

// The directory the output really goes to (absolute, its links and the output's own
// link resolved), as a system path; and its name there. Empty before
// output_file_name. The paths of a scene's urls and of its companions' folder start
// here.
std::string output_real_directory();
std::string output_real_name();

// A new staged companion, open for writing: its descriptor, or -1 when no stage can be
// had; `staged` names it for the calls below. Program thread.
int open_companion(std::string& staged);

// Whether `name` in the folder `folder` beside the output can take the staged
// companion `staged`: 0 free, 1 free because the file there holds the same bytes (it
// is then kept as it is), 2 taken by another file, 3 the folder cannot be had.
int companion_name_state(const std::string& folder, const std::string& name,
                         const std::string& staged);

// The staged companion goes in place as `name` in `folder` at the finish; or is
// dropped. Program thread.
void keep_companion(const std::string& folder, const std::string& name, const std::string& staged);
void drop_companion(const std::string& staged);

// Puts the companions in place, then the staged output. A failure is an error of the
// running statement that names the file: 58 when a companion's name was taken by
// another file meanwhile, 70 when the system does not allow it, 76 when a directory
// on the way is gone, 61 when the disk is full, 75 otherwise; nothing of the run goes
// in place then. A staged output whose writes failed is not put in place, and
// standard error says so. Program thread.
void finish_output_file();

// The name the program gave for `name` (code page 437): the output file's own name
// when `name` is its staged one, else `name`.
std::string output_file_given_name(const std::string& name);
