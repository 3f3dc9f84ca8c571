#!/usr/bin/env bash
# The picture: a known page on screen matches, pixel for pixel, its picture made
# from the glyph tables and the colours; the screen-mode cycle reaches full screen
# (stretched, then square pixels with bars above and below) and returns to the
# 640x400 window.
source "$(dirname "$0")/lib.sh"
start_x

"$PROBE" expected-page > "$work/expected.ppm"
# The probe's input: lines written on descriptor 5, which only this shell holds, so
# that closing it ends the input.
mkfifo "$work/lines"
launch probe sh -c 'exec "$0" page < "$1"' "$PROBE" "$work/lines"
exec 5> "$work/lines"
main=$(find_window Untitled)
wait_log probe "page shown"

# Pixels that differ between the window and a picture.
differing() { # window, picture
    import -window "$1" "$work/shot.png"
    compare -metric AE "$work/shot.png" "$2" null: 2>&1 || true
}

# Sends a line to the probe and waits for its answer.
answered=0
send() {
    echo "$1" >&5
    answered=$((answered + 1))
    wait_log probe "done $answered"
}

wait_size() { # window, size
    for _ in $(seq 50); do
        [ "$(window_size "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    fail "window is $(window_size "$1"), not $2"
}

[ "$(differing "$main" "$work/expected.ppm")" = 0 ] || fail "window differs from the page"

screen=$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
send step
wait_size "$main" "$screen"
send step # smoothed
send step # square pixels: 1280x1024 holds the frame at twice its size, from y = 112
send draw
convert "$work/expected.ppm" -scale 200% -background black -gravity center \
    -extent "$screen" "$work/square.png"
[ "$(differing "$main" "$work/square.png")" = 0 ] || fail "square pixels differ"
send step # smoothed: the filtered picture blends neighbouring pixels
send draw
[ "$(differing "$main" "$work/square.png")" != 0 ] || fail "smoothing changed nothing"
send step # windowed again
wait_size "$main" 640x400
send draw
[ "$(differing "$main" "$work/expected.ppm")" = 0 ] || fail "window differs after full screen"

exec 5>&-
close_window "$main"
[ "$(wait_status probe)" = 0 ] || fail "exit status $(cat "$work/probe.status")"
echo "display test passed"
