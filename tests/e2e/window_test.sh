#!/usr/bin/env bash
# The window: title "Untitled", a 640x400 client area, a resize that is refused, and
# a close box that leaves the window up until the process ends with status 0 (here
# while an error dialog holds the program thread).
source "$(dirname "$0")/lib.sh"
start_x

launch probe "$PROBE" error
main=$(find_window Untitled)
[ "$(window_size "$main")" = 640x400 ] || fail "client area $(window_size "$main")"

xdotool windowsize "$main" 900 700
sleep 1
[ "$(window_size "$main")" = 640x400 ] || fail "resized to $(window_size "$main")"

box=$(find_window "Unhandled Error #53")
close_window_by_manager "$main"
sleep 1
[ "$(map_state "$main")" = IsViewable ] || fail "window gone while the dialog is open"
[ -s "$work/probe.status" ] && fail "ended before the dialog was answered"

press_in "$box" y
[ "$(wait_status probe)" = 0 ] || fail "exit status $(cat "$work/probe.status")"
wait_log probe "--- answered Yes"
echo "window test passed"
