// The staged output and its companions: the stage made beside the output's real place
// when first needed, the output's staged name, the companions' names, the order of
// the finish (companions first, since they only ever take new names and cannot
// disturb the earlier output; the output last), and the removal of the stage.
#include "runtime/program/staged_output.h"

#include "runtime/charset/code_page.h"
#include "runtime/core/rt_error.h"
#include "runtime/files/host_files.h"
#include "runtime/files/open_files.h"
#include "runtime/program/stage.h"
#include "runtime/program/work_directory.h"
#include "runtime/strings/string_ops.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace {
bool staging = false;

// The staged output's own name in the stage: the stage is the run's alone, so this
// needs nothing of the output's name, which code page 437 may not spell.
constexpr const char* staged_output = "output";

struct companion {
    std::string folder, name, staged;
};

// Set on the program thread; the staged name is read by whichever thread ends the
// process (for the closing report).
std::mutex staged_lock;
std::string staged_typed; // the staged output's name for the file layer, code page 437
std::string given_name;   // the output as the program named it, code page 437
output_place place;       // where the output really goes
bool place_known = false;
run_stage stage;
bool stage_made = false, stage_failed = false;
bool output_staged = false; // the staged output file exists
int companions_made = 0;
std::vector<companion> companions;

// The stage, made the first time it is needed.
bool have_stage() {
    if (stage_made) return true;
    if (stage_failed || !place_known) return false;
    if (!make_stage(place, stage)) {
        stage_failed = true;
        return false;
    }
    stage_made = true;
    remove_stage_at_end(stage.path);
    return true;
}

void remove_stage() {
    remove_stage_now();
    stage_made = false;
}

// A companion's path for an error: folder and name, in code page 437 where it can
// spell them ("?" elsewhere).
std::string companion_text(const companion& c) {
    std::string utf8 = c.folder + "/" + c.name, text;
    if (cp437_from_utf8(utf8, text)) return text;
    text.clear();
    for (char ch : utf8) text += static_cast<unsigned char>(ch) < 128 ? ch : '?';
    return text;
}
} // namespace

void set_output_staging(bool staged_output_on) {
    staging = staged_output_on;
}

rt_string* output_file_name(rt_string* name) {
    place = output_place_of(os_path(view_of(name).substr(0, view_of(name).find('\0'))));
    place_known = true;
    // A target that is no regular file (a device, say) is opened as it is named,
    // which refuses it the way it always did.
    if (!staging || (place.exists && !place.regular)) return name;
    std::string typed;
    if (have_stage()) {
        os_handle handle = create_staged(stage, staged_output, &place);
        if (handle != no_os_handle) {
            os_close(handle);
            output_staged = true;
        }
        typed = staged_typed_path(stage, staged_output);
    } else {
        // A directory that refuses the stage refuses the output too: a name in it
        // that does not exist makes the open fail the way creating a file there fails.
        std::string refused = place.directory + "/.quillform-refused";
        if (!cp437_from_utf8(refused, typed)) return name;
    }
    {
        std::lock_guard<std::mutex> held(staged_lock);
        staged_typed = typed;
        given_name.assign(view_of(name));
    }
    // Outside the lock: running out of string space ends the process, whose closing
    // report looks at the staged file.
    return temporary_copy(typed);
}

std::string output_real_directory() {
    return place_known ? place.real_directory : std::string();
}

std::string output_real_name() {
    return place_known ? place.name : std::string();
}

int open_companion(std::string& staged) {
    if (!have_stage()) return -1;
    staged = std::to_string(++companions_made) + ".part";
    return create_staged(stage, staged, nullptr);
}

int companion_name_state(const std::string& folder, const std::string& name,
                         const std::string& staged) {
    for (const companion& c : companions)
        if (c.folder == folder && c.name == name) return 2;
    return stage_made ? staged_name_state(stage, folder, name, staged) : 3;
}

void keep_companion(const std::string& folder, const std::string& name, const std::string& staged) {
    companions.push_back({folder, name, staged});
}

void drop_companion(const std::string& staged) {
    if (stage_made) drop_staged(stage, staged);
}

void finish_output_file() {
    std::string typed, name;
    {
        std::lock_guard<std::mutex> held(staged_lock);
        typed = staged_typed;
        name = given_name;
    }
    // A run that went on past failed writes (--keep-going) has an output with holes
    // in it: the earlier file stays, and so do its companions.
    if (staging && output_staged && error_shown_on_file(typed)) {
        std::string shown = utf8_from_cp437(name);
        std::fprintf(stderr, "quillform: %s: %s: writes to the new one failed\n", shown.c_str(),
                     place.exists ? "the earlier file is kept" : "not made");
        std::fflush(stderr);
        return;
    }
    // What this run put there, to be taken back should a later step fail.
    std::vector<const companion*> placed;
    auto take_back = [&] {
        for (const companion* done : placed) unplace_staged(stage, done->folder, done->name);
    };
    for (const companion& c : companions) {
        bool new_file = false;
        if (int32_t code = place_staged(stage, c.folder, c.name, c.staged, new_file);
            code != host_ok) {
            take_back();
            rt_error_on_file(placing_error_number(code), companion_text(c));
            return;
        }
        if (new_file) placed.push_back(&c);
    }
    if (staging && output_staged) {
        if (int32_t code = put_output_in_place(stage, staged_output, place); code != host_ok) {
            take_back();
            rt_error_on_file(placing_error_number(code), name);
            return;
        }
        output_staged = false;
    }
    companions.clear();
    if (stage_made) remove_stage();
}

std::string output_file_given_name(const std::string& name) {
    std::lock_guard<std::mutex> held(staged_lock);
    if (!staged_typed.empty() && name == staged_typed) return given_name;
    return name;
}
