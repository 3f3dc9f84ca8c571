// Failures planned by the name of a system-call table entry (host_files_posix.h), for
// the tests of the file services: after `skip` calls of that entry that work, the next
// one fails with `error` (with `lasting`, every one from then on). Two plans may wait
// at once, for a service that falls back from one call to another.
#pragma once

struct planned_call {
    const char* call = ""; // the entry's name in host_file_calls, "" for none
    int skip = 0;
    int error = 0;
    bool lasting = false;
};

// Points every entry of host_calls at a stand-in that fails as planned and otherwise
// makes the system's call; no plan waits afterwards.
void plan_calls();

// The plans from now on (each replaces the one before it); {} for none.
void plan_failure(const planned_call& failure);
void plan_second_failure(const planned_call& failure);

// How many times the entry `call` was called since plan_calls.
int planned_call_count(const char* call);
