// The line input statement with keys arriving through the key queue from another
// thread, as the window thread delivers them: what it restores, the last frame it
// waits for, the stop and error paths, and its critical errors.
#include "runtime/core/flags.h"
#include "runtime/core/host_threads.h"
#include "runtime/core/memory.h"
#include "runtime/screen/key_queue.h"
#include "runtime/screen/line_input.h"
#include "runtime/screen/typed_ahead.h"
#include "tests/screen/screen_test_support.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
using key = std::pair<uint8_t, uint8_t>; // character, scan
constexpr key enter{13, 0x1C}, up{0, 0x48}, left{0, 0x4B}, f1{0, 0x3B};

std::vector<key> typed(const std::string& text) {
    std::vector<key> keys;
    for (char c : text) keys.push_back({static_cast<uint8_t>(c), 0x10});
    return keys;
}

std::vector<key> operator+(std::vector<key> a, const std::vector<key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Stands in for the window thread: appends keys as the queue makes room. What the
// statement shows on `page` while it runs is recorded before the last key goes in.
class key_feeder {
  public:
    key_feeder(std::vector<key> keys, const text_page* page)
        : thread([this, keys, page] { feed(keys, page); }) {}
    ~key_feeder() { thread.join(); }
    std::atomic<int32_t> auto_display_while_typing{-99};
    std::atomic<bool> cursor_shown_while_typing{false};

  private:
    void feed(const std::vector<key>& keys, const text_page* page) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i + 1 == keys.size()) {
                while (key_queue_length() > 0) host_sleep_ms(1); // the editor is reading
                auto_display_while_typing = auto_display.load();
                cursor_shown_while_typing = shared_load(page->cursor_visible);
            }
            while (!key_queue_append(keys[i].first, keys[i].second)) host_sleep_ms(1);
        }
    }
    std::thread thread; // last: starts once the fields above exist
};

// Stands in for the frame builder: answers a request for a last frame.
class frame_builder_stand_in {
  public:
    frame_builder_stand_in()
        : thread([this] {
              while (!done) {
                  int32_t last_frame = -1;
                  auto_display.compare_exchange_strong(last_frame, 0);
                  host_sleep_ms(1);
              }
          }) {}
    ~frame_builder_stand_in() {
        done = true;
        thread.join();
    }

  private:
    std::atomic<bool> done{false};
    std::thread thread;
};

class line_input_test : public page_test {
  protected:
    void SetUp() override {
        page_test::SetUp();
        while (key_queue_length() > 0) string_release(take_key());
        auto_display = 0;
        name = string_new(0, false);
        set_input_target(1, name, type_text);
    }
    void TearDown() override {
        string_release(name);
        stop_requested = 0;
        auto_display = 0;
        page_test::TearDown();
    }
    rt_string* name = nullptr;
};

TEST_F(line_input_test, the_converter_s_question_reads_a_name_and_restores_everything) {
    int32_t read_page = duplicate_page(handle);
    select_read_page(read_page);
    int32_t probe = duplicate_page(handle); // the slot the snapshot will take
    free_page(probe);
    print_text(literal("? "), false);
    {
        frame_builder_stand_in frames;
        key_feeder feeder(typed("model.obj") + std::vector<key>{enter}, page);
        line_input(1, true);
        EXPECT_EQ(feeder.auto_display_while_typing, 1);
        EXPECT_TRUE(feeder.cursor_shown_while_typing);
    }
    EXPECT_EQ(view_of(name), "model.obj");
    EXPECT_EQ(row_text(*page, 1), "? model.obj");
    EXPECT_EQ(page->cursor_column, 1);
    EXPECT_EQ(page->cursor_row, 2);
    EXPECT_FALSE(page->cursor_visible);
    EXPECT_EQ(auto_display, 0);
    EXPECT_EQ(current_read_page(), read_page);
    EXPECT_EQ(page_from_reference(probe), nullptr); // the duplicates are gone
    free_page(read_page);
}

TEST_F(line_input_test, answers_typed_ahead_go_through_the_editor_one_per_statement) {
    ASSERT_TRUE(key_queue_append('q', 0x10)); // a key the user typed meanwhile
    type_ahead("a,b\x82");
    type_ahead("\"c,d\" e\"");
    print_text(literal("? "), false);
    {
        frame_builder_stand_in frames;
        line_input(1, true);
    }
    EXPECT_EQ(view_of(name), "a,b\x82"); // a command line's name is taken as it is
    EXPECT_EQ(row_text(*page, 1), "? a,b\x82");
    EXPECT_EQ(page->cursor_row, 2);
    EXPECT_EQ(typed_answers_waiting(), 1u);
    EXPECT_EQ(key_queue_length(), 1); // the queue is read only once the answers are out
    {
        frame_builder_stand_in frames;
        line_input(1, true);
    }
    EXPECT_EQ(view_of(name), "\"c,d\" e\""); // quotes too are its own characters
    EXPECT_EQ(row_text(*page, 2), "\"c,d\" e\"");
    EXPECT_EQ(typed_answers_waiting(), 0u);
    EXPECT_EQ(key_queue_length(), 1);
}

TEST_F(line_input_test, keys_after_the_answers_typed_ahead_split_at_commas_again) {
    type_ahead("a,b");
    {
        frame_builder_stand_in frames;
        line_input(1, true);
    }
    EXPECT_EQ(view_of(name), "a,b");
    EXPECT_EQ(row_text(*page, 1), "a,b");
    {
        frame_builder_stand_in frames;
        key_feeder feeder(typed("c,d") + std::vector<key>{enter}, page);
        line_input(1, true);
    }
    EXPECT_EQ(view_of(name), "cd"); // the comma refused, as at the keyboard
    EXPECT_EQ(row_text(*page, 2), "cd");
}

TEST_F(line_input_test, extended_keys_from_the_queue_do_nothing_and_targets_split_at_commas) {
    int16_t count = 0;
    set_input_target(1, &count, i16);
    set_input_target(2, name, type_text);
    auto_display = 1; // frames already on: no last frame to wait for
    key_feeder feeder(typed("1") + std::vector<key>{up} + typed("2,") + std::vector<key>{left, f1} +
                          typed("abc") + std::vector<key>{enter},
                      page);
    line_input(2, false);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(view_of(name), "abc");
    EXPECT_EQ(row_text(*page, 1), "12,abc");
    EXPECT_EQ(page->cursor_column, 7);
    EXPECT_EQ(auto_display, 1);
}

TEST_F(line_input_test, a_stop_during_the_key_wait_returns_at_once) {
    key_feeder feeder(typed("ab"), page);
    std::thread stopper([this] {
        while (shared_load(page->cells[2]) != 'b') host_sleep_ms(1); // both keys echoed
        stop_requested = 1;
    });
    line_input(1, true);
    stopper.join();
    EXPECT_EQ(view_of(name), "ab");
    EXPECT_EQ(page->cursor_row, 1); // no line end
    EXPECT_TRUE(page->cursor_visible);
}

TEST_F(line_input_test, a_stop_ends_the_wait_for_the_last_frame) {
    key_feeder feeder(typed("x") + std::vector<key>{enter}, page);
    std::thread stopper([] {
        while (auto_display != -1) host_sleep_ms(1);
        stop_requested = 1;
    });
    line_input(1, true);
    stopper.join();
    EXPECT_EQ(view_of(name), "x");
    EXPECT_EQ(auto_display, -1);
}

TEST_F(line_input_test, a_pending_error_leaves_targets_and_keys_alone) {
    string_assign(name, literal("kept"));
    key_queue_append('z', 0x2C);
    rt_error(53);
    line_input(1, true);
    EXPECT_EQ(view_of(name), "kept");
    EXPECT_EQ(key_queue_length(), 1);
    EXPECT_EQ(auto_display, 0);
    pending_error = 0;
}

TEST_F(line_input_test, targets_that_were_never_described_are_error_5) {
    const int32_t counts[] = {0, 3};
    for (int32_t count : counts) {
        line_input(count, false);
        EXPECT_EQ(pending_error, 5u) << count;
        pending_error = 0;
    }
    set_input_target(2, name, 12); // no such width
    line_input(2, false);
    EXPECT_EQ(pending_error, 5u);
}

TEST_F(line_input_test, the_display_page_is_read_while_the_line_is_edited) {
    // The converter types on the display page while the update thread reads it.
    select_write_page(0);
    text_page& shown = *page_from_reference(0);
    move_cursor(shown, 1, 24);
    std::atomic<bool> done{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        const text_page* p = displayed_page();
        while (!done) {
            unsigned sum = 0;
            for (int i = 0; i < shared_load(p->width) * shared_load(p->height) * 2; ++i)
                sum += shared_load(p->cells[i]);
            sum +=
                static_cast<unsigned>(shared_load(p->cursor_column) + shared_load(p->cursor_row));
            sum += shared_load(p->cursor_visible) + shared_load(p->palette[7]);
            reads += sum != 0;
        }
    });
    // Long enough to wrap and scroll; the commas are refused and redrawn.
    key_feeder feeder(typed(repeat('w', 85) + ",,") + std::vector<key>{enter}, &shown);
    auto_display = 1;
    line_input(1, true);
    done = true;
    reader.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(view_of(name), repeat('w', 85));
    EXPECT_EQ(row_text(shown, 22), repeat('w', 80));
    EXPECT_EQ(row_text(shown, 23), repeat('w', 5));
    EXPECT_EQ(shown.cursor_row, 24);
    select_write_page(handle);
}

TEST(line_input_death_test, no_memory_for_the_snapshot_is_critical_error_516) {
    EXPECT_EXIT(
        {
            screen_setup();
            set_input_target(1, string_new(0, false), type_text);
            memory_fail_after(0);
            line_input(1, true);
        },
        testing::ExitedWithCode(2), "--- Critical Error #16 ---\nOut of memory");
}

TEST(line_input_death_test, no_memory_for_the_work_page_is_critical_error_517) {
    EXPECT_EXIT(
        {
            screen_setup();
            set_input_target(1, string_new(0, false), type_text);
            memory_fail_after(2); // the snapshot's cells and palette succeed
            line_input(1, true);
        },
        testing::ExitedWithCode(2), "--- Critical Error #17 ---\nOut of memory");
}
} // namespace
