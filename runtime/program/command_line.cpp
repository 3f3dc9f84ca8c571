// The command-line parser, the usage text and the version.
#include "runtime/program/command_line.h"

#include "runtime/charset/code_page.h"
#include "runtime/screen/line_editor.h"

#include <cfloat>
#include <charconv>

#ifndef QUILLFORM_VERSION
// Stands in when the build defines no version. version_text joins it to a std::string, so a build
// that sets it must give a quoted string, not bare digits.
#define QUILLFORM_VERSION "unknown"
#endif

namespace {
// The bytes that the line editor would act on instead of typing them.
bool holds_control_byte(const std::string& text) {
    // The bytes are read as unsigned: where plain char is signed, the code page's accented letters
    // (128 and up) would be negative, pass the test below 32 and be refused as control bytes.
    for (unsigned char byte : text)
        if (byte < 32 || byte == 127) return true;
    return false;
}

// The name as code page 437 answer text; empty `problem` when it can be typed.
std::string answer_from_name(std::string_view name, std::string& problem) {
    std::string answer;
    // The tests run from the encoding to the length, and the first that fails words the problem.
    // The length is taken from the converted text, one byte a character, so an "é" counts once
    // although UTF-8 spends two bytes on it. `problem` is never cleared here: the caller passes an
    // empty one and ignores the answer when it comes back filled.
    if (!is_utf8(name))
        problem = "'" + std::string(name) + "' is not UTF-8 text";
    else if (!cp437_from_utf8(name, answer))
        problem = "'" + std::string(name) +
                  "' holds a character that code page 437, the program's character set, lacks";
    else if (holds_control_byte(answer))
        problem = "'" + std::string(name) + "' holds a control character";
    else if (answer.size() > max_input_length)
        problem = "a name is longer than " + std::to_string(max_input_length) + " characters";
    return answer;
}

// What the argument loop gathers before anything is judged. Help and version are kept apart from
// the request's kind, so that a --batch before or after them cannot overwrite them.
struct parse_state {
    command_line_request request;
    // Views into the caller's arguments, in the order given; they are copied only when check_names
    // converts them.
    std::vector<std::string_view> names;
    bool help = false;
    bool version = false;
    std::string problem; // the first one met
};

// Later problems are dropped, so "--foo --scale=0" reports the unknown option and not the factor.
void note_problem(parse_state& state, std::string problem) {
    if (state.problem.empty()) state.problem = std::move(problem);
}

// Sorts an option without a value into the request; false when it is unknown.
bool take_flag(std::string_view argument, parse_state& state) {
    // Flags are only ever switched on, so repeating one changes nothing and their order does not
    // matter.
    command_line_request& request = state.request;
    if (argument == "--batch")
        request.kind = run_kind::batch;
    else if (argument == "--keep-going")
        request.keep_going = true;
    else if (argument == "--quiet" || argument == "-q")
        request.quiet = true;
    else if (argument == "--z-up")
        request.options.z_up = true;
    else if (argument == "--no-textures")
        request.options.no_textures = true;
    else if (argument == "--gather")
        request.options.gather = true;
    else if (argument == "--help" || argument == "-h")
        state.help = true;
    else if (argument == "--version")
        state.version = true;
    else
        return false;
    return true;
}

// A repeated --scale replaces the earlier factor. A refused one leaves the scale alone, but the
// noted problem turns the whole command line into a usage error.
void take_scale(std::string_view factor, parse_state& state) {
    if (!read_scale_factor(factor, state.request.options.scale))
        note_problem(state, "--scale takes a factor above 0 that single precision holds, such as "
                            "0.393700787, not '" +
                                std::string(factor) + "'");
}

// A name that begins with "-" looks like an unknown option; one that looks like a
// file name is told where it goes.
std::string unknown_option(std::string_view argument) {
    std::string problem = "unknown option " + std::string(argument);
    // "-part.obj" gets the hint because of its point; "-x" is reported without it.
    if (argument.find_first_of("./") != std::string_view::npos)
        problem += " (a name that begins with - goes after --)";
    return problem;
}

// Starts from a fresh request, so no half-read options or names travel with the error. The kind
// becomes usage_error, which is why the batch wish is saved in a field of its own.
command_line_request usage_error(std::string problem, run_kind asked) {
    command_line_request request;
    request.kind = run_kind::usage_error;
    request.problem = std::move(problem);
    request.batch_asked = asked == run_kind::batch;
    return request;
}

// The names: three for a batch run; up to three for the window, which asks for the
// rest (a desktop launcher passes the one file it was given).
command_line_request check_names(command_line_request request,
                                 const std::vector<std::string_view>& names) {
    // Tested here and not while reading, because --batch may come after the options that need it.
    if (request.keep_going && request.kind != run_kind::batch)
        return usage_error("--keep-going is for --batch runs", request.kind);
    if (request.quiet && request.kind != run_kind::batch)
        return usage_error("--quiet is for --batch runs", request.kind);
    if (names.size() > 3) return usage_error("too many names: three at most", request.kind);
    if (names.size() < 3 && request.kind == run_kind::batch)
        return usage_error("missing names: three are needed", request.kind);
    for (std::string_view name : names) {
        std::string problem;
        // The answer is stored before its problem is looked at; that does no harm, since
        // usage_error returns a new request without it.
        request.answers.push_back(answer_from_name(name, problem));
        if (!problem.empty()) return usage_error(problem, request.kind);
    }
    request.options.started_with_model =
        request.kind == run_kind::window && !request.answers.empty();
    return request;
}

// A plain range test, the same in every locale and defined for negative char values, which
// std::isdigit is not.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// An optional "+", digits with at most one point (at least one digit), and an
// optional exponent: the form of a factor. Where it starts, after the sign.
bool is_decimal_number(std::string_view text, size_t& start) {
    // std::from_chars refuses a leading "+", so the caller starts converting at `start`, just past
    // it. A "-" is not skipped and fails below for want of digits.
    size_t at = text.starts_with('+') ? 1 : 0;
    start = at;
    size_t digits = 0, points = 0;
    for (; at < text.size() && (is_digit(text[at]) || text[at] == '.'); ++at)
        (text[at] == '.' ? points : digits) += 1;
    // ".5" and "5." pass; ".", "inf" and "1.2.3" do not.
    if (digits == 0 || points > 1) return false;
    if (at == text.size()) return true;
    if (text[at] != 'e' && text[at] != 'E') return false;
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // An exponent needs a digit: "1e" and "1e+" end here.
    if (at == text.size()) return false;
    for (; at < text.size(); ++at)
        if (!is_digit(text[at])) return false;
    return true;
}
} // namespace

// The form is checked first because std::from_chars alone would also take "inf", "nan" and
// negative numbers. `factor` is written only after the last test.
bool read_scale_factor(std::string_view text, double& factor) {
    size_t start = 0;
    if (!is_decimal_number(text, start)) return false;
    // Read in double precision, so "1e39" converts without error and is then refused by the
    // single-precision range; "1e999" already fails in the conversion.
    double value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    // Below the smallest normal single value the points would lose their precision to
    // nothing; above the largest, every point but 0 overflows.
    if (!(value >= FLT_MIN && value <= FLT_MAX)) return false;
    factor = value;
    return true;
}

command_line_request parse_command_line(const std::vector<std::string_view>& arguments) {
    parse_state state;
    bool options_ended = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // An empty argument and a lone "-" count as names. After "--" everything does, a second
        // "--" included, so this test has to come first.
        if (options_ended || argument.size() < 2 || argument[0] != '-')
            state.names.push_back(argument);
        else if (argument == "--")
            options_ended = true;
        else if (argument == "--scale" && i + 1 < arguments.size())
            take_scale(arguments[++i], state);
        else if (argument == "--scale")
            note_problem(state, "--scale needs a factor");
        else if (argument.starts_with("--scale="))
            take_scale(argument.substr(8), state);
        else if (!take_flag(argument, state))
            note_problem(state, unknown_option(argument));
    }
    // Help and version win over any problem noted, and help over version: "--foo --help" still
    // shows the usage.
    if (state.help || state.version) {
        command_line_request request;
        request.kind = state.help ? run_kind::help : run_kind::version;
        return request;
    }
    // Option problems come before the count of names, so "--batch --foo" reports the option, not
    // the missing names.
    if (!state.problem.empty()) return usage_error(state.problem, state.request.kind);
    return check_names(state.request, state.names);
}

// Written by hand, not derived from the parser: an option added to take_flag or a changed exit
// status must be entered here too. The KiCad factor is 1 / 2.54.
std::string usage_text() {
    return "Usage: quillform [OPTION]... [MODEL.obj [TEXTURE.jpg [SCENE.wrl]]]\n"
           "       quillform --batch [OPTION]... MODEL.obj TEXTURE.jpg SCENE.wrl\n"
           "       quillform --help | --version\n"
           "\n"
           "Converts a Wavefront OBJ model into a VRML 2.0 scene. Without --batch the\n"
           "window opens and asks for the names not given; the names given are its first\n"
           "answers, taken as they are. Names are relative to the program's directory, or\n"
           "to the current directory when the program's own cannot be written; a typed\n"
           "texture or scene name to the model's directory when the model was given with\n"
           "one. In a batch run, names are relative to the current directory.\n"
           "\n"
           "Options of the scene, in the window and in a batch run:\n"
           "  --scale FACTOR  multiply every point by FACTOR, a number above 0\n"
           "                  (0.393700787 for KiCad, whose unit is 2.54 mm, from mm)\n"
           "  --z-up          the model's Z axis points up: turn it to the scene's Y axis\n"
           "                  (normals are turned too, never scaled); with either, points\n"
           "                  are written in their shortest single-precision text\n"
           "  --no-textures   keep every colour and material, write no texture, texture\n"
           "                  transform or texture coordinates\n"
           "  --gather        place every image the scene names in SCENE_textures/\n"
           "                  beside the scene (JPEG and PNG copied, others converted),\n"
           "                  so that its folder can be handed on; the typed texture is\n"
           "                  looked for where the scene's url names it, beside the scene\n"
           "Options of a batch run:\n"
           "  --batch         convert without a display\n"
           "  --keep-going    answer every error box Yes and go on to the end\n"
           "  -q, --quiet     print nothing on standard output (errors and notes still\n"
           "                  go to standard error)\n"
           "Other options:\n"
           "  -h, --help      print this text\n"
           "  --version       print the version\n"
           "  --              end the options: a name after it may begin with -\n"
           "\n"
           "A batch run prints the screen's lines on standard output, and on standard\n"
           "error each error box, each note of a library or texture not used\n"
           "(quillform: MODEL: NOTE) and, when it fails, a last line naming the file and\n"
           "the error. It writes the scene under a temporary name until it is complete.\n"
           "Exit status: 0 after a conversion; 1 without a display for the window;\n"
           "2 after an error box answered No (the default), a critical error or a usage\n"
           "error; 3 when --keep-going answered a box Yes and the run went on to its end.\n";
}

std::string usage_error_line(const std::string& problem) {
    return "quillform: " + problem + " (quillform --help shows the usage)";
}

std::string version_text() {
    return std::string("quillform ") + QUILLFORM_VERSION + "\n";
}
