// The stand-ins of host_calls for planned failures: each counts its calls and asks the
// two plans before it makes the system's call.
#include "tests/files/planned_calls.h"

#include "runtime/files/host_files_posix.h"

#include <cerrno>
#include <map>
#include <string>
#include <string_view>

namespace {
planned_call first_plan, second_plan;
// The std::less<> comparison lets a lookup take a C string without building a std::string first.
std::map<std::string, int, std::less<>> counts;

bool strikes_plan(planned_call& plan, const char* name) {
    if (std::string_view(plan.call) != name) return false;
    // Only calls with the plan's own name use up `skip`. With skip 1, the first such call goes
    // through and the second fails.
    if (plan.skip > 0) {
        --plan.skip;
        return false;
    }
    // A plan that does not last gives up its call name here and strikes once; a lasting one goes
    // on failing each later call of that name.
    if (!plan.lasting) plan.call = "";
    errno = plan.error;
    return true;
}

bool strikes(const char* name) {
    ++counts[name];
    // When the first plan strikes, the second is not asked and its `skip` stays as it is. Two
    // one-time plans for the same call with skip 0 therefore fail the first and the second call.
    return strikes_plan(first_plan, name) || strikes_plan(second_plan, name);
}

// A stand-in for the entry `name`, of the entry's own type: fails with `failed`, else
// makes the system's call.
#define PLANNED(name, failed)                                                                      \
    [](auto... arguments) { return strikes(#name) ? failed : system_file_calls.name(arguments...); }
} // namespace

void plan_calls() {
    first_plan = second_plan = {};
    counts.clear();
    host_calls.open = PLANNED(open, -1);
    host_calls.pread = PLANNED(pread, ssize_t{-1});
    host_calls.pwrite = PLANNED(pwrite, ssize_t{-1});
    host_calls.fallocate = PLANNED(fallocate, -1);
    host_calls.ftruncate = PLANNED(ftruncate, -1);
    host_calls.stat_handle = PLANNED(stat_handle, -1);
    host_calls.stat_path = PLANNED(stat_path, -1);
    // Written out because PLANNED would leave out the system's call on a planned failure, and the
    // descriptor would stay open.
    host_calls.close = [](int handle) {
        bool failed = strikes("close");
        int result = system_file_calls.close(handle); // Linux has released it even then
        return failed ? -1 : result;
    };
    host_calls.unlink = PLANNED(unlink, -1);
    host_calls.open_directory = PLANNED(open_directory, static_cast<DIR*>(nullptr));
    host_calls.read_directory = PLANNED(read_directory, static_cast<dirent*>(nullptr));
    host_calls.close_directory = PLANNED(close_directory, -1);
    host_calls.current_directory = PLANNED(current_directory, static_cast<char*>(nullptr));
    host_calls.real_path = PLANNED(real_path, static_cast<char*>(nullptr));
    host_calls.set_blocking = PLANNED(set_blocking, -1);
    host_calls.make_temporary = PLANNED(make_temporary, -1);
    host_calls.rename_at = PLANNED(rename_at, -1);
    host_calls.link_at = PLANNED(link_at, -1);
    host_calls.make_directory_at = PLANNED(make_directory_at, -1);
    host_calls.open_at = PLANNED(open_at, -1);
    host_calls.stat_at = PLANNED(stat_at, -1);
    host_calls.unlink_at = PLANNED(unlink_at, -1);
    host_calls.access_at = PLANNED(access_at, -1);
    host_calls.read_link = PLANNED(read_link, ssize_t{-1});
    host_calls.change_mode = PLANNED(change_mode, -1);
    host_calls.change_owner = PLANNED(change_owner, -1);
    host_calls.make_temporary_directory =
        PLANNED(make_temporary_directory, static_cast<char*>(nullptr));
    host_calls.lock = PLANNED(lock, -1);
    host_calls.read_entries = PLANNED(read_entries, ssize_t{-1});
}

void plan_failure(const planned_call& failure) {
    first_plan = failure;
}

void plan_second_failure(const planned_call& failure) {
    second_plan = failure;
}

// Counts failed calls as well as those that went through. It uses find so that asking about a call
// never made gives 0 and adds no entry.
int planned_call_count(const char* call) {
    auto found = counts.find(call);
    return found == counts.end() ? 0 : found->second;
}
