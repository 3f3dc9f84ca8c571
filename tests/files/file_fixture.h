// Shared by the file tests: a fresh temporary directory per test, file contents in
// and out, names as runtime strings, and system calls that fail on demand.
#pragma once
#include "runtime/strings/rt_string.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>

class file_test : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The absolute path of `name` in this test's directory.
    std::string path(std::string_view name) const;
    // A temporary runtime string holding `bytes` (kept alive until the test ends).
    rt_string* text(std::string_view bytes);
    rt_string* name(std::string_view file) { return text(path(file)); }
    // A variable (permanent string) released when the test ends.
    rt_string* variable();

    void write_file(std::string_view file, std::string_view bytes) const;
    std::string read_file(std::string_view file) const;
    bool exists(std::string_view file) const;

    std::string directory;

  private:
    int32_t temp_base = 0;
    std::deque<std::string> texts;
    std::deque<rt_string*> variables;
};

// Planned failures of the host layer's system calls, counted from now: after `skip`
// calls that work (0 = none), the next `count` calls fail with `error`.
void fail_open(int skip, int error, int count = 1);
void fail_read(int skip, int error, int count = 1);
void fail_write(int skip, int error, int count = 1);
void fail_unlink(int skip, int error, int count = 1);

// From now on every read that reaches the byte at `offset` of any file fails with
// `error`, as on a medium that cannot give that byte; -1 ends it.
void fail_reads_from(long offset, int error);

// From now on writes move at most `bytes` more bytes in total, then nothing.
void limit_writes(long bytes);

// From now on every reservation of space fails with `error` (0 ends it). Without
// it a reservation fails with ENOSPC while writes are limited or set to fail.
void fail_reservations(int error);

// Calls made so far in this test, and the flags of the latest open.
long open_calls();
int last_open_flags();
long read_calls();
long read_bytes_asked(); // by all the reads together
long write_calls();
long reserve_calls();

// Descriptors this process has open.
int open_descriptor_count();
