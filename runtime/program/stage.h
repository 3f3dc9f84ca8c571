// A run's stage, for an output written aside and put in place whole: where the output
// really goes (links followed, a dangling one too), the stage itself (a private
// directory beside it that holds the output and the files that go in place with it),
// and the renames that put them in place without replacing what is not theirs. Paths
// here are the system's own; failures are host codes (open_files.h), which
// placing_error_number turns into runtime errors.
#pragma once
#include "runtime/files/host_files.h"

#include <string>

// Where an output file named `path` (a system path) goes: the file a symbolic link
// there leads to, however many links deep, a link that leads nowhere yet included
// (writing through it makes the file it names).
struct output_place {
    std::string directory;      // its directory, as the system can be given it
    std::string name;           // its last part
    std::string real_directory; // that directory resolved (os_resolved_path), for urls
    bool exists = false;        // a file is there now
    bool regular = false;       // ... and it is a regular file
};
output_place output_place_of(const std::string& path);

// A run's stage: a new directory only the user can enter, beside the output, named
// ".quillform.PID.XXXXXX" and locked for the life of the process, so that one a run
// killed outright leaves is removed by a later run (the stages of runs that are gone
// are removed from that directory when a new one is made there).
struct run_stage {
    os_handle handle = no_os_handle; // the stage, held open
    std::string path;                // its path from the output's directory as given
    std::string directory;           // the output's directory, as given
};

// Makes the stage beside `place`. False when the directory refuses it.
bool make_stage(const output_place& place, run_stage& stage);

// Creates the file `name` in the stage for writing, with the permissions (and, for
// root, the owner) of the existing file `like` when there is one, else those a new
// file gets. Its handle, or no_os_handle.
os_handle create_staged(const run_stage& stage, const std::string& name, const output_place* like);

// A name of the stage's file that the file layer can open: its path when code page
// 437 spells it (in `typed`, as code page 437) and the system takes its length, else
// its path through the stage's handle.
std::string staged_typed_path(const run_stage& stage, const std::string& name);

// Whether `name` is free in the folder `folder` of the output's directory for the
// staged file `staged`: 0 when no entry has that name, 1 when a regular file there
// holds exactly the staged file's bytes, 2 when something else has it; 3 when the
// folder is something other than a directory that can be written, or cannot be made.
int staged_name_state(const run_stage& stage, const std::string& folder, const std::string& name,
                      const std::string& staged);

// Puts the staged file `staged` in place as `name` in the folder `folder` of the
// output's directory (made when missing, never followed through a link), never
// replacing an entry there: an entry of that name that holds the same bytes is kept
// and the staged file dropped (`placed` false). 0, or a host code (host_name_taken
// when another file has the name).
int32_t place_staged(const run_stage& stage, const std::string& folder, const std::string& name,
                     const std::string& staged, bool& placed);

// Removes the staged file `staged`.
void drop_staged(const run_stage& stage, const std::string& staged);

// Takes back a file that place_staged put in place (a later step failed).
void unplace_staged(const run_stage& stage, const std::string& folder, const std::string& name);

// Puts the staged file `staged` in the place of the output, replacing it (through
// its links, as `place` says). 0, or a host code.
int32_t put_output_in_place(const run_stage& stage, const std::string& staged,
                            const output_place& place);
