// The command line: no arguments for the interactive program; up to three names that
// are typed as its first answers; "--batch" with three names for a run without a
// display; help and version.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum class run_kind { window, batch, help, version, usage_error };

struct command_line_request {
    run_kind kind = run_kind::window;
    bool keep_going = false;          // batch: boxes are answered Yes, not No
    std::vector<std::string> answers; // the names given, in code page 437 (three in batch)
    std::string problem;              // what is wrong, for a usage error
};

// Reads the arguments after the program's name. Names arrive as UTF-8 and become
// the code page 437 text that typing them would give; a name that cannot be typed
// (not UTF-8, a character the code page lacks, a control character, longer than an
// answer can be) is a usage error.
command_line_request parse_command_line(const std::vector<std::string_view>& arguments);

// The short usage text ("--help", and after a usage error).
std::string usage_text();

// "quillform " and the version number.
std::string version_text();
