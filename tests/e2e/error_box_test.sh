#!/usr/bin/env bash
# An error dialog is found by its title, shows its text, and is answered by key:
# N stops the run with status 2; a second run answered with Enter goes on.
source "$(dirname "$0")/lib.sh"
start_x

# The probe's program thread raises the error at once, before the main window is
# up; the window, once mapped, takes the focus. Only then is the box focused for
# the key, or the key could land in the window instead.
launch no "$PROBE" error
find_window Untitled > /dev/null
box=$(find_window "Unhandled Error #53")
wait_log no "Line:65"
wait_log no "File not found"
press_in "$box" n
[ "$(wait_status no)" = 2 ] || fail "No: exit status $(cat "$work/no.status")"
grep -qF "continued" "$work/no.log" && fail "the program went on after No"

launch yes "$PROBE" error
main=$(find_window Untitled)
box=$(find_window "Unhandled Error #53")
press_in "$box" Return
wait_log yes "continued after line 65"
close_window "$main"
[ "$(wait_status yes)" = 0 ] || fail "Yes then close: exit status $(cat "$work/yes.status")"
echo "error box test passed"
