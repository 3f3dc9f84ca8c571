// Host services for a private work directory: creating it, and removing it with its
// files on every way the process can end, signals included.
#pragma once
#include <string>
#include <vector>

// Creates a new directory only the user can enter, named after `prefix` with a
// unique ending, inside `parent`. Returns its path, or empty with `problem` set.
std::string host_make_private_directory(const std::string& parent, const char* prefix,
                                        std::string& problem);

// From now on, the files `names` in `directory` and then the directory itself are
// removed when the process ends through host_process_end or is ended by SIGINT,
// SIGTERM, SIGHUP, SIGQUIT or SIGPIPE (which then still end it, as by default;
// one that the process was started with ignored stays ignored).
void host_remove_at_end(const std::string& directory, const std::vector<std::string>& names);

// Removes them now (also what the end does). Safe inside a signal handler.
void host_remove_work_directory();
