// The index lists rendered ahead on a thread of their own. The thread has its own
// handles and buffers and calls only the host file layer and functions of memory: no
// channel, no slot, no runtime error. It reads each faces line as the numeric field
// reader reads a plain statement (plain_index_statement) and puts each index line
// together as print_index_line prints it (index_line_items, put_print_items).
#include "converter/index_lists_ahead.h"

#include "converter/scene_template.h"
#include "converter/statements.h"
#include "runtime/core/flags.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/program_thread.h"
#include "runtime/files/file_channels.h"
#include "runtime/files/open_files.h"
#include "runtime/files/read_number_field.h"
#include "runtime/files/text_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

lists_ahead_use index_lists_ahead_use = lists_ahead_use::where_it_pays;

namespace {
constexpr int64_t read_block = 1 << 20;
constexpr int64_t write_block = 256 * 1024;
// The longest faces line: six fields of nine digits, five blanks, CR LF.
constexpr int64_t longest_faces_line = 6 * 9 + 5 + 2;
// Past the file's end the reader's buffer holds bytes that are neither digits, blanks
// nor the end-of-file byte, so that a plain statement's last line, which the field
// reader looks past, reads as it does at the end of the file.
constexpr int64_t past_end = 64;
// An index line's bytes at most: three signed ten-digit numbers, the blanks and
// texts between them, the line end; room as put_print_items asks for it.
constexpr int64_t longest_index_line = index_line_pieces * (12 + 14 + 2);

// One list's lines on their way to its scratch file.
struct list_writer {
    rendered_list& list;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(write_block + longest_index_line);
    int64_t held = 0;
    bool failed = false;

    // A face's three indices, lowered by one as the list lowers them.
    void add(const int32_t* indices) {
        int64_t lowered[3];
        for (int i = 0; i < 3; ++i) {
            lowered[i] = static_cast<int64_t>(indices[i]) - 1;
            if (lowered[i] < INT32_MIN) failed = true; // the list's own overflow
        }
        if (failed) return;
        index_line_texts text;
        auto items =
            index_line_items(static_cast<int32_t>(lowered[0]), static_cast<int32_t>(lowered[1]),
                             static_cast<int32_t>(lowered[2]), text);
        int64_t column = 1;
        held += put_print_items(items.data(), index_line_pieces, column, bytes.data() + held);
        if (held >= write_block) send();
    }

    void send() {
        if (failed || held == 0) return;
        int64_t moved = 0;
        if (os_write(list.file, list.bytes, bytes.data(), held, &moved) != host_ok || moved != held)
            failed = true;
        list.bytes += moved;
        held = 0;
    }
};

// Renders every list asked for, or leaves each not whole.
void render(lists_ahead_work& ahead) {
    os_handle faces = no_os_handle;
    if (os_open(ahead.faces_path, access_read, open_existing, &faces) != host_ok) return;
    int64_t size = os_size(faces);
    ahead.faces_size = size;
    bool ready = size > 0 && os_open_scratch(&ahead.vertex.file) == host_ok &&
                 (!ahead.texture || os_open_scratch(&ahead.texture_list.file) == host_ok);
    if (!ready) {
        os_close(faces);
        return;
    }
    list_writer vertex{ahead.vertex}, texture{ahead.texture_list};
    std::vector<uint8_t> block(static_cast<size_t>(read_block + past_end));
    int64_t block_start = 0, block_length = 0; // the file's bytes the block holds
    int64_t offset = 0;                        // the next line's
    bool plain = true;
    while (plain && offset < size && !vertex.failed && !texture.failed) {
        int64_t at = offset - block_start;
        // A line must lie whole in the block, with what the reader looks at after it.
        if (block_length - at < 2 * longest_faces_line && block_start + block_length < size) {
            std::memmove(block.data(), block.data() + at, static_cast<size_t>(block_length - at));
            block_start = offset, block_length -= at, at = 0;
            int64_t want = std::min(read_block - block_length, size - block_start - block_length);
            int64_t got = 0;
            if (os_read(faces, block_start + block_length, block.data() + block_length, want,
                        &got) != host_ok ||
                got != want) {
                plain = false;
                break;
            }
            block_length += got;
            if (block_start + block_length == size)
                std::memset(block.data() + block_length, 0, static_cast<size_t>(past_end));
        }
        bool at_end = block_start + block_length == size;
        int64_t shown = block_length - at + (at_end ? past_end : 0);
        int32_t values[6];
        int64_t taken = plain_index_statement(block.data() + at, shown, 6, values);
        if (taken == 0 || taken > block_length - at) {
            plain = false;
            break;
        }
        offset += taken;
        const int32_t vertex_indices[3] = {values[0], values[2], values[4]};
        vertex.add(vertex_indices);
        if (ahead.texture) {
            const int32_t texture_indices[3] = {values[1], values[3], values[5]};
            texture.add(texture_indices);
        }
    }
    os_close(faces);
    if (!plain || offset != size) return;
    vertex.send();
    ahead.vertex.whole = !vertex.failed;
    if (ahead.texture) {
        texture.send();
        ahead.texture_list.whole = !texture.failed;
    }
}

// The thread's procedure, handed a hold of its own on the work, which it lets go of
// once the work is done: the work is freed by whichever of the two lets go second.
void run_render(void* held) {
    auto* work = static_cast<std::shared_ptr<lists_ahead_work>*>(held);
    render(**work);
    (*work)->done.store(true, std::memory_order_release);
    delete work;
}

// A stop or a pause asked for while the lists are still being rendered is met as the
// list's own statements would meet it, not only once the thread has finished.
void wait_for(const lists_ahead_work& work, uint32_t waiting_line) {
    while (!work.done.load(std::memory_order_acquire)) {
        if (pending_error == 0 && check_requested.load(std::memory_order_relaxed))
            statement_check(waiting_line);
        host_sleep_ms(1);
    }
}
} // namespace

lists_ahead_work::~lists_ahead_work() {
    if (vertex.file != no_os_handle) os_close(vertex.file);
    if (texture_list.file != no_os_handle) os_close(texture_list.file);
}

void start_index_lists(index_lists_ahead& ahead, const char* faces_name, int32_t faces_file_number,
                       bool texture) {
    if (index_lists_ahead_use == lists_ahead_use::never || pending_error != 0) return;
    if (channel_lookup(faces_file_number) != channel_open) return;
    int32_t slot = channel_slot(faces_file_number);
    if (index_lists_ahead_use == lists_ahead_use::where_it_pays &&
        (host_usable_processors() < 2 || slot_size(slot) < lists_ahead_least_faces_bytes))
        return;
    auto work = std::make_shared<lists_ahead_work>();
    work->faces_path = system_path_of(work_file_name(faces_name));
    work->texture = texture;
    auto* held = new std::shared_ptr<lists_ahead_work>(work);
    if (!host_start_thread_with(run_render, held)) {
        delete held;
        return;
    }
    ahead.work = std::move(work);
}

const rendered_list* rendered_index_list(index_lists_ahead& ahead, bool texture,
                                         int32_t faces_file_number, uint32_t waiting_line) {
    if (!ahead.work) return nullptr;
    const lists_ahead_work& work = *ahead.work;
    wait_for(work, waiting_line);
    const rendered_list& list = texture ? work.texture_list : work.vertex;
    if (!list.whole || pending_error != 0) return nullptr;
    if (channel_lookup(faces_file_number) != channel_open ||
        slot_size(channel_slot(faces_file_number)) != work.faces_size)
        return nullptr;
    return &list;
}
