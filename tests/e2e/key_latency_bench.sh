#!/usr/bin/env bash
# Benchmark (not a test): the time from a key press to its echo on screen, at the
# program's first question, in a private X server.
# Usage: key_latency_bench.sh <program> <key_latency_bench> [presses]
PROGRAM=${1:?path of the program}
BENCH=${2:?path of key_latency_bench}
presses=${3:-200}
source "$(dirname "$0")/lib.sh"
start_x

launch program "$PROGRAM"
main=$(find_window Untitled)
sleep 2 # start-up over, the question asked
focus "$main"
"$BENCH" "$main" "$presses"
