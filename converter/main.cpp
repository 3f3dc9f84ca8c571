// The program's entry point: the command line decides between the window (with or
// without answers typed ahead) and a batch run; the runtime starts the converter on
// its program thread either way.
#include "converter/converter_main.h"
#include "converter/converter_variables.h"
#include "runtime/core/message_box.h"
#include "runtime/core/rt_error.h"
#include "runtime/program/batch_mode.h"
#include "runtime/program/command_line.h"
#include "runtime/program/conversion_options.h"
#include "runtime/program/host_display.h"
#include "runtime/program/startup.h"
#include "runtime/screen/typed_ahead.h"

#include <cstdio>

int main(int argc, char** argv) {
    command_line_request request = parse_command_line({argv + (argc > 0), argv + argc});
    switch (request.kind) {
    case run_kind::help: std::fputs(usage_text().c_str(), stdout); return 0;
    case run_kind::version: std::fputs(version_text().c_str(), stdout); return 0;
    case run_kind::usage_error:
        // A window that cannot open says why where its user looks: a launcher's user
        // never sees standard error. A script's command line only gets the line.
        if (!request.batch_asked) host_display_allow_threads();
        report_start_failure(usage_error_line(request.problem), request.problem,
                             !request.batch_asked);
        return failure_exit_status;
    case run_kind::batch:
        set_conversion_options(request.options);
        run_batch(argc, argv,
                  {request, converter_main, {points_file, texture_points_file, faces_file}});
    case run_kind::window: break;
    }
    set_conversion_options(request.options);
    host_display_allow_threads();
    if (std::string problem = host_display_problem(); !problem.empty()) {
        report_start_failure("quillform: " + problem, problem, false);
        return start_failure_exit_status;
    }
    for (const std::string& answer : request.answers) type_ahead(answer);
    runtime_main(argc, argv, converter_main);
}
