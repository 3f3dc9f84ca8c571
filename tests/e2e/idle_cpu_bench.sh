#!/usr/bin/env bash
# Benchmark (not a test): the processor time the whole program uses while it waits,
# as a share of one core, measured on the probe's idle script in a private X server.
# Usage: idle_cpu_bench.sh <quillform_probe> [seconds]
PROBE=${1:?path of quillform_probe}
seconds=${2:-20}
source "$(dirname "$0")/lib.sh"
start_x

launch probe "$PROBE" idle
find_window Untitled > /dev/null
sleep 2 # start-up over
pid=$(cat "$work/probe.pid")
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; } # user + system, in clock ticks
before=$(ticks "$pid")
sleep "$seconds"
after=$(ticks "$pid")
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
    'BEGIN {printf "idle program: %.1f%% of one core over %d s\n", 100 * t / hz / s, s}'
