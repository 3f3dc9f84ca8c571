// The command-line parser, the usage text and the version.
#include "runtime/program/command_line.h"

#include "runtime/charset/code_page.h"
#include "runtime/screen/line_editor.h"

#ifndef QUILLFORM_VERSION
// Stands in when the build defines no version; a definition from the build must be a string, as
// version_text appends it to one.
#define QUILLFORM_VERSION "unknown"
#endif

namespace {
// The bytes that the line editor would act on instead of typing them.
bool holds_control_byte(const std::string& text) {
    // The bytes are taken as unsigned: with a signed char, code page 437's bytes from 128 up would
    // be negative and count as below 32.
    for (unsigned char byte : text)
        if (byte < 32 || byte == 127) return true;
    return false;
}

// The name as code page 437 answer text; empty `problem` when it can be typed.
std::string answer_from_name(std::string_view name, std::string& problem) {
    // The checks after the conversion look at the converted text, so the length counts code page
    // characters: an accented letter of two UTF-8 bytes counts once.
    std::string answer;
    if (!cp437_from_utf8(name, answer))
        problem = "'" + std::string(name) + "' is not UTF-8 text in code page 437's characters";
    else if (holds_control_byte(answer))
        problem = "'" + std::string(name) + "' holds a control character";
    else if (answer.size() > max_input_length)
        problem = "a name is longer than " + std::to_string(max_input_length) + " characters";
    return answer;
}

// Sorts one argument into the request; false once an option is unknown.
bool take_option(std::string_view argument, command_line_request& request, bool& help,
                 bool& version) {
    // Help and version are only noted here; parse_command_line weighs them once all arguments are
    // read.
    if (argument == "--batch")
        request.kind = run_kind::batch;
    else if (argument == "--keep-going")
        request.keep_going = true;
    else if (argument == "--help" || argument == "-h")
        help = true;
    else if (argument == "--version")
        version = true;
    else
        return false;
    return true;
}

// Starts from a fresh request, so no answers or options read before the error reach the caller.
command_line_request usage_error(std::string problem) {
    command_line_request request;
    request.kind = run_kind::usage_error;
    request.problem = std::move(problem);
    return request;
}

// The names: three for a batch run; up to three for the window, which asks for the
// rest (a desktop launcher passes the one file it was given).
command_line_request check_names(command_line_request request,
                                 const std::vector<std::string_view>& names) {
    // Checked after all arguments are read, so --keep-going may stand before or after --batch.
    if (request.keep_going && request.kind != run_kind::batch)
        return usage_error("--keep-going is for --batch runs");
    if (names.size() > 3) return usage_error("too many names: three at most");
    if (names.size() < 3 && request.kind == run_kind::batch)
        return usage_error("missing names: three are needed");
    for (std::string_view name : names) {
        std::string problem;
        // The answer is stored before its problem is looked at, which does no harm: on a problem
        // the whole request is dropped, and the first bad name is the one reported.
        request.answers.push_back(answer_from_name(name, problem));
        if (!problem.empty()) return usage_error(problem);
    }
    return request;
}
} // namespace

// Sorts the arguments into options and names in one pass, then settles the outcome, so the order
// of options does not matter; the order of names does, as they become the answers in turn.
command_line_request parse_command_line(const std::vector<std::string_view>& arguments) {
    command_line_request request;
    std::vector<std::string_view> names;
    bool help = false, version = false, options_ended = false;
    // The first unknown option, kept while the loop goes on so that a later --help still wins.
    // Empty means none, since an option has at least two characters.
    std::string unknown;
    for (std::string_view argument : arguments) {
        // An empty argument and a lone "-" are names, and the size test also guards the look at
        // the first character. After "--" everything is a name: "-- -h" gives the name "-h".
        if (options_ended || argument.size() < 2 || argument[0] != '-')
            names.push_back(argument);
        else if (argument == "--")
            options_ended = true;
        else if (!take_option(argument, request, help, version) && unknown.empty())
            unknown = argument;
    }
    // Help comes before version, and both before any error: "--bogus --help" shows the help.
    if (help) return {run_kind::help, false, {}, {}};
    if (version) return {run_kind::version, false, {}, {}};
    if (!unknown.empty()) return usage_error("unknown option " + unknown);
    return check_names(request, names);
}

// The limits and exit statuses told here are set elsewhere, the name counts in check_names and
// status 3 in answered_boxes_exit_status, so a change there needs one here.
std::string usage_text() {
    return "Usage: quillform                        ask for the three names in the window\n"
           "       quillform MODEL.obj TEXTURE.jpg SCENE.wrl\n"
           "                                        the window, with the names as answers\n"
           "       quillform MODEL.obj [TEXTURE.jpg]\n"
           "                                        the window, asking for the other names\n"
           "       quillform --batch [--keep-going] MODEL.obj TEXTURE.jpg SCENE.wrl\n"
           "                                        convert without a display\n"
           "       quillform --help | --version\n"
           "\n"
           "In the window, names are relative to the program's directory, or to the\n"
           "current directory when the program's own cannot be written; in a batch run,\n"
           "to the current directory. A batch run prints the screen's lines on standard\n"
           "output and each error box on standard error, and writes the scene under a\n"
           "temporary name until it is complete. Exit status: 0 after a conversion;\n"
           "2 after an error box answered No (the default) or a critical error, named\n"
           "with its file in a last line on standard error, and after a usage error;\n"
           "3 when --keep-going answered a box Yes and the run went on to its end.\n"
           "Names are typed as at the keyboard: put a name holding a comma in quotes.\n";
}

std::string version_text() {
    return std::string("quillform ") + QUILLFORM_VERSION + "\n";
}
