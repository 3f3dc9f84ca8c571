// The host file layer's operations: opens with the serial-port name test, closes,
// seeks, and the transfers at a slot's position. The slots live in
// host_file_table.cpp, the operating-system calls in host_file_posix.cpp, and the
// memory that spares most of them in host_file_cache.cpp. Program thread only.
#include "runtime/files/host_file.h"

#include "runtime/files/host_file_cache.h"
#include "runtime/files/host_file_os.h"
#include "runtime/files/host_file_table.h"
#include "runtime/frame/host_memory.h"

#include <cstdlib>
#include <cstring>

namespace {
int64_t& last_read_count = host_slots.last_read_count;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Port settings behind the ":" parse when they are comma-separated fields of
// letters, digits and points (such as speed, parity, data and stop bits).
bool port_settings_parse(std::string_view settings) {
    for (char c : settings)
        if (!is_digit(c) && c != ',' && c != '.' && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
            return false;
    return true;
}

// 0 for an ordinary file name; 1 for a well-formed serial-port name ("COM", a port
// number without a leading 0, ":" and settings); -1 for a malformed one.
int serial_port_test(std::string_view name) {
    if (name.size() < 3 || (name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' ||
        (name[2] | 0x20) != 'm')
        return 0;
    size_t colon = name.find(':', 3);
    if (colon == std::string_view::npos) return 0;
    std::string_view digits = name.substr(3, colon - 3);
    for (char c : digits)
        if (!is_digit(c)) return 0;
    if (!digits.empty() && digits[0] == '0') return 0; // COM0: and COM01: are file names
    if (digits.empty() || digits.size() > 3) return -1;
    int port = 0;
    for (char c : digits) port = port * 10 + (c - '0');
    if (port > 255) return -1;
    return port_settings_parse(name.substr(colon + 1)) ? 1 : -1;
}

std::string_view up_to_nul(const rt_string* s) {
    std::string_view text = view_of(s);
    return text.substr(0, text.find('\0'));
}

int32_t open_with_fallback(host_file& f, const std::string& path, int32_t access,
                           int32_t disposition, os_handle* handle) {
    int32_t code = os_open(path, access, disposition, handle);
    if (code == host_ok || disposition != open_any_access) return code;
    f.can_read = 1;
    f.can_write = 0;
    code = os_open(path, access_read, disposition, handle);
    if (code == host_ok) return code;
    f.can_read = 0;
    f.can_write = 1;
    return os_open(path, access_write, disposition, handle);
}

// Frees a slot and tells the cache, which drops its windows.
void free_slot(int32_t slot) {
    host_free_slot(slot);
    cache_closed(slot);
}
} // namespace

std::string host_system_path(const rt_string* name) {
    return os_path(up_to_nul(name));
}

int32_t host_open(const rt_string* name, int32_t access, int32_t lock, int32_t disposition) {
    std::string_view typed = up_to_nul(name);
    // Pending bytes go out first: the open may empty the file they belong to.
    cache_write_out_all();
    int32_t slot = host_allocate();
    if (slot < 0) return slot;
    host_file& f = host_record(slot);
    f.can_read = (access & access_read) != 0;
    f.can_write = (access & access_write) != 0;
    f.deny_read = (lock & lock_deny_read) != 0;
    f.deny_write = (lock & lock_deny_write) != 0;
    if (int port = serial_port_test(typed); port != 0) {
        // Serial ports are not part of this program: a well-formed port name names
        // a device that is not there.
        free_slot(slot);
        return port < 0 ? host_bad_device_name : host_device_unavailable;
    }
    os_handle handle = no_os_handle;
    int32_t code = open_with_fallback(f, os_path(typed), access, disposition, &handle);
    if (code != host_ok) {
        free_slot(slot);
        return code;
    }
    host_set_handle(slot, handle);
    f.in_use = 1;
    cache_opened(slot, host_handle(slot));
    return slot;
}

int32_t host_open_scratch() {
    int32_t slot = host_allocate();
    if (slot < 0) return slot;
    os_handle handle = no_os_handle;
    if (int32_t code = os_open_scratch(&handle); code != host_ok) {
        free_slot(slot);
        return code;
    }
    host_set_handle(slot, handle);
    host_file& f = host_record(slot);
    f.can_read = f.can_write = 1;
    f.in_use = 1;
    cache_opened(slot, handle);
    return slot;
}

int32_t host_close(int32_t slot) {
    if (!host_is_open(slot)) return host_not_open;
    cache_write_out(slot);
    // A close reports nothing; a failure of this last write-out goes with the slot.
    int32_t code = 0;
    int64_t stopped_at = 0;
    cache_take_failure(slot, &code, &stopped_at);
    cache_give_back(slot);
    free_slot(slot);
    file_channel& channel = host_record(slot).channel;
    host_free(channel.record_buffer);
    host_free(channel.field_list);
    channel.record_buffer = nullptr;
    channel.field_list = nullptr;
    os_close(host_handle(slot));
    host_set_handle(slot, no_os_handle);
    return host_ok;
}

int32_t host_release(int32_t slot) {
    if (!host_is_open(slot)) return host_not_open;
    free_slot(slot);
    return host_ok;
}

int64_t host_size(int32_t slot) {
    if (!host_is_open(slot)) return host_not_open;
    cache_write_out_file(slot);
    return cache_size(slot);
}

int64_t host_position(int32_t slot) {
    if (!host_is_open(slot)) return host_not_open;
    return host_record(slot).position;
}

int32_t host_seek(int32_t slot, int64_t offset) {
    if (!host_is_open(slot)) return host_not_open;
    if (offset < 0) return host_negative;
    // Transfers name their offset, so there is no system file pointer to move and
    // nothing to refuse; a position past the end is allowed.
    host_record(slot).position = offset;
    return host_ok;
}

void host_expect_read(int32_t slot, int64_t count) {
    if (host_is_open(slot) && count > 0) cache_expect_read(slot, count);
}

int32_t host_write(int32_t slot, int64_t at, const void* bytes, int64_t count) {
    if (!host_is_open(slot)) return host_not_open;
    host_file& f = host_record(slot);
    if (!f.can_write) return host_not_allowed;
    if (count < 0) return host_negative;
    if (at != at_position)
        if (int32_t code = host_seek(slot, at); code != host_ok) return code;
    if (host_writes.pending_slots > 0)
        if (int32_t code = cache_write_out_file(slot); code != host_ok) return code;
    int64_t moved = 0;
    int32_t code = os_write(host_handle(slot), f.position, bytes, count, &moved);
    cache_wrote(slot, f.position, f.position + moved);
    f.position += moved;
    if (code != host_ok) return code;
    return moved < count ? host_short_write : host_ok;
}

int32_t host_read(int32_t slot, int64_t at, void* buffer, int64_t count) {
    last_read_count = 0;
    if (!host_is_open(slot)) return host_not_open;
    host_file& f = host_record(slot);
    if (!f.can_read) return host_not_allowed;
    if (count < 0) return host_negative;
    if (at != at_position)
        if (int32_t code = host_seek(slot, at); code != host_ok) return code;
    cache_write_out_file(slot);
    int64_t moved = 0;
    int32_t code = cache_read(slot, f.position, buffer, count, &moved);
    f.position += moved;
    last_read_count = moved;
    if (code != host_ok) return code;
    if (moved < count) {
        std::memset(static_cast<uint8_t*>(buffer) + moved, 0, static_cast<size_t>(count - moved));
        f.at_end = 1;
        return host_end_of_file;
    }
    f.at_end = 0;
    return host_ok;
}

int32_t host_write_buffered(int32_t slot, const void* bytes, int64_t count) {
    if (!host_is_open(slot)) return host_not_open;
    host_file& f = host_record(slot);
    if (!f.can_write) return host_not_allowed;
    if (count < 0) return host_negative;
    if (count > host_cache_bytes || !cache_can_buffer(slot))
        return host_write(slot, at_position, bytes, count);
    int32_t code = cache_buffer_write(slot, f.position, bytes, count);
    if (code == host_ok) f.position += count;
    return code;
}

int32_t host_write_out(int32_t slot) {
    if (!host_is_open(slot)) return host_not_open;
    return cache_write_out_file(slot);
}

int32_t host_write_out_all() {
    return cache_write_out_all();
}

int32_t host_secure_pending() {
    return cache_secure_all();
}

int32_t host_write_out_at_exit() {
    int32_t code = cache_write_out_all();
    cache_give_back_all();
    return code;
}

bool host_writes_waiting() {
    return host_writes.pending_slots > 0 || host_writes.failed_slots > 0;
}

bool host_writes_waiting_for(int32_t slot) {
    return host_writes.failed_slots > 0 || (host_is_open(slot) && cache_pending_on_file(slot));
}

bool host_take_write_failure(int32_t slot, int32_t* code, int64_t* stopped_at) {
    return host_is_open(slot) && cache_take_failure(slot, code, stopped_at);
}

int64_t host_pending_from(int32_t slot) {
    return host_is_open(slot) ? cache_pending_from(slot) : -1;
}

int64_t host_last_read_count() {
    return last_read_count;
}

int32_t host_past_size(int32_t slot) {
    if (!host_is_open(slot)) return host_not_open;
    // A read window that shows the byte at the position, inside the known size, tells
    // the answer; and while it holds no bytes wait to go out.
    if (before_known_size(slot)) return 0;
    return host_record(slot).position >= host_size(slot) ? 1 : 0;
}

int32_t host_at_end(int32_t slot) {
    if (!host_is_open(slot)) return host_not_open;
    return host_record(slot).at_end ? 1 : 0;
}

int32_t host_delete_matching(const rt_string* pattern) {
    cache_write_out_all();
    std::vector<os_handle> held;
    for (int32_t slot = 0; slot < host_slot_count(); ++slot)
        if (host_record(slot).in_use) held.push_back(host_handle(slot));
    return os_delete_matching(os_path(up_to_nul(pattern)), held);
}

bool host_same_file(const rt_string* first, const rt_string* second) {
    return os_same_file(os_path(up_to_nul(first)), os_path(up_to_nul(second)));
}

int32_t open_error_number(int32_t code) {
    switch (code) {
    case host_path_not_found: return 76;
    case host_access_denied: return 70;
    case host_device_unavailable: return 68;
    case host_bad_device_name: return 64;
    case host_disk_full: return 61;
    default: return 53; // not found, and every unlisted failure
    }
}

int32_t transfer_error_number(int32_t code) {
    switch (code) {
    case host_not_open: return 258;
    case host_not_allowed: return 54;
    case host_negative: return 5;
    case host_access_denied: return 70;
    case host_disk_full: return 61;
    default: return 75; // short writes and faults (host_end_of_file is no error)
    }
}
