#!/usr/bin/env bash
# Snap-back: with no window manager to refuse it, a resize of the window really
# happens, and the next draw returns the window to 640x400.
source "$(dirname "$0")/lib.sh"
start_x bare

launch probe "$PROBE" idle
main=$(find_window Untitled)
[ "$(window_size "$main")" = 640x400 ] || fail "client area $(window_size "$main")"

for size in "900 700" "320 200" "641 400"; do
    xdotool windowsize "$main" $size
    back=no
    for _ in $(seq 30); do
        sleep 0.1
        [ "$(window_size "$main")" = 640x400 ] && { back=yes; break; }
    done
    [ $back = yes ] || fail "resized to $size, stayed $(window_size "$main")"
done

echo "snap-back test passed"
