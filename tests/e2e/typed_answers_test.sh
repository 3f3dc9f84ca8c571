#!/usr/bin/env bash
# Keys typed into the window reach the line editor: a refused comma leaves no trace
# in the name, a digit past 32767 is refused in a 16-bit number, and each statement
# ends after its last frame. Ctrl+Break ends the process with status 0 while the
# editor waits for a key.
source "$(dirname "$0")/lib.sh"
start_x

launch probe "$PROBE" input
main=$(find_window Untitled)

press_in "$main" m o d e l comma period o b j BackSpace j Return
wait_log probe "name model.obj"
press_in "$main" 3 2 7 6 7 7 Return
wait_log probe "number 32767"
press_in "$main" x y z
sleep 0.5
grep -q "third answer read" "$work/probe.log" && fail "the third answer ended without Enter"
xdotool key ctrl+Pause
[ "$(wait_status probe)" = 0 ] || fail "Ctrl+Break: exit status $(cat "$work/probe.status")"
echo "typed answers test passed"
