// The command line: no arguments for the interactive program; up to three names that
// are typed as its first answers; "--batch" with three names for a run without a
// display; the options of the scene (for both) and of a batch run; help and version.
#pragma once
#include "runtime/program/conversion_options.h"

#include <string>
#include <string_view>
#include <vector>

enum class run_kind { window, batch, help, version, usage_error };

struct command_line_request {
    run_kind kind = run_kind::window;
    bool keep_going = false;          // batch: boxes are answered Yes, not No
    bool quiet = false;               // batch: nothing on standard output
    conversion_options options;       // what the scene is asked to be
    std::vector<std::string> answers; // the names given, in code page 437 (three in batch)
    std::string problem;              // what is wrong, for a usage error
    bool batch_asked = false;         // a usage error of a command line with --batch
};

// Reads the arguments after the program's name. Options and names may come in any
// order; "--" ends the options, so that a name may begin with "-". Names arrive as
// UTF-8 and become the code page 437 text that typing them would give; a name that
// cannot be typed (not UTF-8, a character the code page lacks, a control character,
// longer than an answer can be) is a usage error.
command_line_request parse_command_line(const std::vector<std::string_view>& arguments);

// Reads the factor of --scale: a decimal number above 0 that single precision holds
// as a normal value. False, leaving `factor` as it was, for anything else.
bool read_scale_factor(std::string_view text, double& factor);

// The usage text ("--help").
std::string usage_text();

// The line a usage error prints (without its line end): the problem, and where the
// usage is.
std::string usage_error_line(const std::string& problem);

// "quillform " and the version number.
std::string version_text();
