#!/usr/bin/env bash
# Runs one end-to-end test script in a process group of its own, so that whatever it
# started (X server, window manager, the program) ends with it, on a time-out too.
# Usage: run_e2e.sh <seconds> <script> [arguments...]
limit=$1
shift
setsid bash "$@" &
test_pid=$!
for ((tenths = 0; tenths < limit * 10; ++tenths)); do
    kill -0 "$test_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$test_pid" 2>/dev/null; then
    echo "FAIL: no result within $limit s" >&2
    status=1
else
    wait "$test_pid"
    status=$?
fi
kill -TERM -- "-$test_pid" 2>/dev/null
exit "$status"
