// The converter's main routine: the banner, the three questions, the preparation,
// the opens, the two phases, the clean-up and the program end. Every statement
// carries its source line number, which the error dialog shows.
#include "converter/converter_main.h"

#include "converter/converter_variables.h"
#include "converter/material_groups.h"
#include "converter/material_scene.h"
#include "converter/model_files.h"
#include "converter/names_beside_model.h"
#include "converter/obj_scan.h"
#include "converter/statements.h"
#include "converter/vrml_text.h"
#include "converter/vrml_writer.h"
#include "runtime/charset/code_page.h"
#include "runtime/core/error_numbers.h"
#include "runtime/core/flags.h"
#include "runtime/core/program_thread.h"
#include "runtime/core/rt_error.h"
#include "runtime/core/static_pool.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/host_files.h"
#include "runtime/files/open_files.h"
#include "runtime/program/batch_mode.h"
#include "runtime/program/conversion_options.h"
#include "runtime/program/program_end.h"
#include "runtime/program/staged_output.h"
#include "runtime/screen/line_input.h"
#include "runtime/screen/text_page.h"
#include "runtime/strings/rt_string.h"
#include "runtime/strings/string_ops.h"
#include "runtime/strings/type_words.h"

namespace {
converter_variables& create_variables() {
    auto& v = *static_cast<converter_variables*>(static_alloc(sizeof(converter_variables)));
    for (rt_string** s : {&v.obj_name, &v.texture_name, &v.vrml_name, &v.quote_mark, &v.url_line,
                          &v.line_buffer, &v.work_line})
        *s = string_new(0, false);
    return v;
}

void banner() {
    print_line("Software by Arvendel " + std::string(author_address));
    end_statement(32);
    print_line("Input files and output files must be 8 characters prefix ");
    end_statement(33);
    print_line("and 3 character suffix (DOS standard). ");
    end_statement(34);
    print_line(" Beta software use at your own risk.");
    end_statement(35);
    print_empty_line();
    end_statement(37);
    print_line(" This program will only read ASCII obj files ");
    end_statement(38);
    print_line(" that use a texture.  Most textures from obj files");
    end_statement(39);
    print_line(" use TIF files as the texture. The output is a ");
    end_statement(40);
    print_line(" VRML file. Most VRML viewers do not take TIF files ");
    end_statement(41);
    print_line(" so if you have a TIF texture file you will need to ");
    end_statement(42);
    print_line(" convert it to JPEG and enter the JPEG texture file.");
    end_statement(43);
    print_empty_line();
    end_statement(45);
    print_line(" Convert an OBJ file with texture to a vrml file.");
    end_statement(46);
    print_empty_line();
    end_statement(48);
}

// The answer is typed on the line after the question, right after "? ".
void ask(const char* question, uint32_t question_line, rt_string* answer) {
    print_line(question);
    end_statement(question_line);
    print_text(literal("? "), false);
    set_input_target(1, answer, type_text);
    line_input(1, true);
    if (stop_requested.load(std::memory_order_acquire)) stop_program_thread();
    end_statement(question_line + 1);
}

// The system's absolute path of a typed name, its links followed as far as it exists.
std::string resolved_typed_name(const std::string& typed) {
    rt_string name = string_view_descriptor(typed.data(), static_cast<int32_t>(typed.size()));
    return os_resolved_path(system_path_of(&name));
}

// A window started with the model's name takes the typed names against the model's
// directory, so that "Open with" puts the scene beside its model. Returns the
// texture's url from the scene's directory when that is not the typed name itself.
std::string place_beside_model(converter_variables& v) {
    if (!requested_conversion().started_with_model) return "";
    std::string model(view_of(v.obj_name)), scene(view_of(v.vrml_name));
    std::string url =
        texture_url_beside_model(model, view_of(v.texture_name), scene, resolved_typed_name);
    string_assign(v.vrml_name, temporary_copy(scene_beside_model(model, scene)));
    return url;
}

// Returns the texture's url beside the model, as place_beside_model does.
std::string prepare(converter_variables& v) {
    string_assign(v.texture_name, trim_left(trim_right(v.texture_name)));
    end_statement(58);
    std::string url_beside_model = place_beside_model(v);
    end_statement(59);
    string_assign(v.quote_mark, char_from_code(34));
    end_statement(60);
    // The name goes into a VRML string: escaped, and in UTF-8 as the file declares.
    rt_string* url = string_concat(literal("url "), v.quote_mark);
    url = string_concat(url, url_beside_model.empty()
                                 ? vrml_string_content(v.texture_name)
                                 : temporary_copy(vrml_escaped(url_beside_model)));
    string_assign(v.url_line, string_concat(url, v.quote_mark));
    end_statement(62);
    return url_beside_model;
}

bool names_work_file(rt_string* name) {
    for (const char* work_file : {points_file, texture_points_file, faces_file})
        if (same_file_named(name, work_file_name(work_file))) return true;
    return false;
}

// Opening the VRML file over the model or a work file would empty it before it is
// read: such a name is refused as a bad file name. A batch run writes the VRML file
// under a temporary name, which takes its place at the end. True when the VRML file
// was opened.
bool open_files(converter_variables& v) {
    if (same_file_named(v.vrml_name, v.obj_name) || names_work_file(v.vrml_name))
        rt_error_on_file(error_bad_file_name, view_of(v.vrml_name));
    else
        open_file(output_file_name(v.vrml_name), mode_output, access_write_only, 0,
                  vrml_file_number, 0, false);
    bool scene_opened = pending_error == 0;
    end_statement(64);
    if (names_work_file(v.obj_name))
        rt_error_on_file(error_bad_file_name, view_of(v.obj_name));
    else
        open_file(v.obj_name, mode_input, access_read_only, 0, obj_file_number, 0, false);
    end_statement(65);
    open_file(work_file_name(points_file), mode_output, access_write_only, 0, points_file_number, 0,
              false);
    end_statement(67);
    open_file(work_file_name(texture_points_file), mode_output, access_write_only, 0,
              texture_points_file_number, 0, false);
    end_statement(68);
    open_file(work_file_name(faces_file), mode_output, access_write_only, 0, faces_file_number, 0,
              false);
    end_statement(69);
    return scene_opened;
}

// The scene's form: the model's own when it says how it looks (its libraries are
// read, its textures looked at), and what came of it is told on the screen.
// `url_beside_model` is the typed texture's url when prepare() made one.
material_scene plan_materials(converter_variables& v, const std::string& url_beside_model) {
    const conversion_options& options = requested_conversion();
    const scanned_model& model = last_scan();
    material_paths paths;
    paths.obj = system_path_of(v.obj_name);
    paths.vrml = system_path_of(v.vrml_name);
    paths.scene_directory = output_real_directory();
    paths.scene_name = output_real_name();
    paths.flipped = v.slash_count != 6;
    paths.has_texture_points = model.counts.texture_points > 0;
    paths.coloured_points = model.coloured_points;
    paths.batch = in_batch_run();
    paths.textures = !options.no_textures;
    paths.gather = options.gather;
    // The url the scene gives the typed texture, whose file --gather looks for from
    // the scene's directory.
    paths.typed_url = url_beside_model.empty() ? system_path_of(v.texture_name) : url_beside_model;
    material_scene scene = plan_material_scene(model.groups, paths);
    for (const std::string& note : scene.notes) {
        print_line(note);
        end_statement(224);
    }
    // A script that sends the screen's lines away still learns what was not used.
    for (const std::string& unused : scene.unused)
        report_unused(utf8_from_cp437(view_of(v.obj_name)), unused);
    // A gathered typed texture is named where it now lies.
    if (!scene.typed_url.empty()) {
        string_assign(v.url_line, temporary_copy("url \"" + scene.typed_url + "\""));
        end_statement(272);
    }
    return scene;
}

// A model without points or faces gives no scene. A batch run says so, naming the
// model: the error the template's reads would meet later names a work file, which
// the user never sees. So does a scene of the model's own form, which never reads an
// empty work file; the window keeps the template's dialogs for the template's form.
void check_something_to_convert(const converter_variables& v, const material_scene& plan) {
    const scanned_model& model = last_scan();
    if (model.triangles > 0 || (!plan.active && !in_batch_run())) return;
    const char* lack = model.counts.points == 0 ? "model without points" : "model without faces";
    print_line(" " + std::string(lack) + ": " + std::string(view_of(v.obj_name)));
    // A quiet run, or a script that sends the screen's lines away, still reads why.
    report_unused(utf8_from_cp437(view_of(v.obj_name)), lack);
    rt_error_on_file(error_input_past_end_of_file, view_of(v.obj_name));
    end_statement(237);
}

void delete_work_files() {
    delete_files(work_file_name(points_file));
    end_statement(218);
    delete_files(work_file_name(texture_points_file));
    end_statement(219);
    delete_files(work_file_name(faces_file));
    end_statement(220);
}
} // namespace

void converter_main() {
    converter_variables& v = create_variables();
    begin_statements();
    banner();
    ask(" ENTER OBJ file (.obj): ", 49, v.obj_name);
    ask(" ENTER Texture file name (.jpg): ", 51, v.texture_name);
    ask(" ENTER VRML file (.wrl): ", 53, v.vrml_name);
    print_empty_line();
    end_statement(55);
    print_empty_line();
    end_statement(56);
    std::string url_beside_model = prepare(v);
    bool scene_opened = open_files(v);
    scan_obj_file(v);
    material_scene scene = plan_materials(v, url_beside_model);
    check_something_to_convert(v, scene);
    write_vrml_file(v, last_scan(), scene);
    release_scan();
    delete_work_files();
    // The VRML file is complete: a batch run puts it in place now.
    finish_output_file();
    print_line(" Done ! ");
    end_statement(222);
    // A window started from a launcher tells where the scene went: its user typed a
    // name, but chose no directory.
    if (scene_opened && requested_conversion().started_with_model) {
        print_line(" Scene written to " +
                   cp437_shown_from_utf8(os_resolved_path(system_path_of(v.vrml_name))));
        end_statement(223);
    }
    program_end();
}
