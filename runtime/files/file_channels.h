// File channels: file numbers bound to host file slots; open, close, delete.
#pragma once
#include "runtime/core/rt_error.h"
#include "runtime/files/open_files.h"
#include "runtime/strings/rt_string.h"

#include <cstdint>
#include <string>

// Open modes (`mode` of open_file; append is stored as output).
constexpr int32_t mode_random = 1;
constexpr int32_t mode_binary = 2;
constexpr int32_t mode_input = 3;
constexpr int32_t mode_output = 4;
constexpr int32_t mode_append = 5;

// Accesses (`access` of open_file; 0 takes the mode's own).
constexpr int32_t access_read_and_write = 1;
constexpr int32_t access_read_only = 2;
constexpr int32_t access_write_only = 3;

// Results of channel_lookup.
constexpr int32_t channel_bad_number = -2; // below 1
constexpr int32_t channel_no_room = -1;    // the table could not grow (error 67 reported)
constexpr int32_t channel_free = 0;
constexpr int32_t channel_open = 1;

// How an open file number is used: the channel's own state, beside the open file it
// is bound to. Set by the open, changed by the channel's statements, dropped by the
// close.
struct file_channel {
    uint8_t mode = 0;                 // 1 random, 2 binary, 3 input, 4 output (append too)
    int64_t record_length = 0;        // random mode
    uint8_t* record_buffer = nullptr; // random mode: one record
    rt_string** field_list = nullptr; // random mode: strings mapped onto the record
    int32_t field_count = 0;
    int64_t column = 0; // print column, 1 at the start of a line
};

// The numbers' table: entry n is the slot bound to number n, or -1, with the channel
// of number n; entry 0 unused. Every statement on a channel looks here first, so the
// look-ups below are inline; only file_channels.cpp changes the table.
struct channel_number_table {
    int32_t* slots = nullptr;
    file_channel* channels = nullptr;
    int32_t size = 0; // the highest number the table holds
};
extern channel_number_table channel_numbers;

int32_t channel_lookup_growing(int32_t file_number);

// The file that the running statement works on, so that an error it raises can name
// it: the number a channel statement looked up, or -1 for the name of an open or a
// deletion. 0 after every statement end.
extern int32_t file_in_hand;

// The name of the file in hand (code page 437): the name given to the open or the
// deletion, or the name the number was last opened with; empty when none. The
// runtime's source for the file of an error.
std::string file_in_hand_name();

// Whether `file_number` is open. A number above the table's size grows the table to
// hold it; when that memory cannot be had, error 67 and the table stays as it was.
inline int32_t channel_lookup(int32_t file_number) {
    file_in_hand = file_number;
    if (file_number < 1) return channel_bad_number;
    if (file_number > channel_numbers.size) return channel_lookup_growing(file_number);
    return channel_numbers.slots[file_number] >= 0 ? channel_open : channel_free;
}

// The slot bound to a number that channel_lookup found open.
inline int32_t channel_slot(int32_t file_number) {
    return channel_numbers.slots[file_number];
}

// The channel of a number that channel_lookup found open.
inline file_channel& channel_of(int32_t file_number) {
    return channel_numbers.channels[file_number];
}

// Binds a looked-up number to a slot with a fresh channel, and frees a number.
void channel_bind(int32_t file_number, int32_t slot);
void channel_unbind(int32_t file_number);

// Opens `name` as `file_number`. mode: 0 (random), 1 random, 2 binary, 3 input,
// 4 output, 5 append; access: 0 (the mode's own), 1 read and write, 2 read, 3 write;
// lock: 0 none, 1 shared, 2 deny both, 3 deny reading, 4 deny writing (advisory).
// A record length, when given, is above 0 or -1 (not given). A temporary name is
// released.
void open_file(rt_string* name, int32_t mode, int32_t access, int32_t lock, int32_t file_number,
               int64_t record_length, bool record_length_given);

// Closes one number (a number that is not open is ignored), or every open number
// when none is given. Reports nothing.
void close_file(int32_t file_number, bool number_given);

// Closes every open channel whatever error is pending: the shutdown's last duty
// (update thread, after the program thread has stopped).
void close_all_channels();

// Deletes one file, or every file matching * and ? in the last part of `pattern`.
// A temporary pattern is released.
void delete_files(rt_string* pattern);

// The end of a statement: every channel's pending bytes are made sure of reaching
// their files, by space reserved ahead of them (mostly) or else by a write-out now,
// and a write that fails is reported now (the first error of the statement wins), so
// that the error lands in the statement that wrote. No system call while the pending
// bytes lie in reserved space, and no call while nothing is unsecured.
void secure_channel_writes();
inline void secure_statement_writes() {
    if (slots_unsecured_writes()) secure_channel_writes();
    file_in_hand = 0;
}

// Before a statement reads, measures or closes the file of `slot`: the file's
// pending bytes go out and a failure is reported. False when an error is pending.
bool write_out_channel_file(int32_t slot);

// Before a statement reads the file of `slot`: what write_out_channel_file does, when
// anything waits (slot_read_needs_write_out). False when an error is pending.
inline bool ready_to_read(int32_t slot) {
    return slot_read_needs_write_out(slot) ? write_out_channel_file(slot) : pending_error == 0;
}

// The byte position of an open channel: where its next transfer happens, every
// byte printed so far counted (waiting to be written out or not). -1, with error 52,
// for a number that is not open.
int64_t channel_position(int32_t file_number);

// Moves an input channel to the byte `position` (0-based; past the end is allowed)
// and clears its end-of-file flag, so that it reads on from there as from a fresh
// position. Nothing while an error is pending; error 52 for a number that is not
// open, 54 for a channel not opened for input, 5 for a negative position.
void seek_channel(int32_t file_number, int64_t position);

// The highest number the table holds (for tests and diagnostics).
int32_t channel_table_size();
