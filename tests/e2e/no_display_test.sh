#!/usr/bin/env bash
# Without a usable display the program ends with status 1 and says why.
source "$(dirname "$0")/lib.sh"
export DISPLAY=":$((RANDOM % 1000 + 5000))" # no server there
launch run "$QUILLFORM"
[ "$(wait_status run)" = 1 ] || fail "exit status $(cat "$work/run.status")"
wait_log run "quillform: failed to open display"
echo "no display test passed"
