#!/usr/bin/env bash
# The picture: a known page on screen matches, pixel for pixel, its picture made
# from the glyph tables and the colours; Alt+Enter steps through full screen
# (stretched, then square pixels with bars above and below, each also smoothed) and
# back to the 640x400 window.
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

# Returns once two more frames are on screen.
answered=0
two_frames() {
    echo >&5
    answered=$((answered + 1))
    wait_log probe "done $answered"
}

# Pixels that differ between the window and a picture of the same size.
differing() { # window, picture
    local count
    import -window "$1" "$work/shot.png"
    count=$(compare -metric AE "$work/shot.png" "$2" null: 2>&1) || true
    [[ "$count" =~ ^[0-9.e+]+$ ]] || fail "no comparison with $(basename "$2"): $count"
    echo "$count"
}

# Waits, two frames at a time, until the window shows the picture exactly (same: 0)
# or differs from it (same: 1); a key press takes effect at some frame after it.
wait_picture() { # window, picture, same
    local last
    for _ in $(seq 20); do
        two_frames
        last=$(differing "$1" "$2")
        [ "$last" = 0 ] && [ "$3" = 0 ] && return 0
        [ "$last" != 0 ] && [ "$3" = 1 ] && return 0
    done
    fail "window vs $(basename "$2"): $last pixels differ"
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
convert "$work/expected.ppm" -scale 200% -background black -gravity center \
    -extent "$screen" "$work/square.png"
press_in "$main" alt+Return # full screen, stretched
wait_size "$main" "$screen"
press_in "$main" alt+Return alt+Return # smoothed, then square pixels
# 1280x1024 holds the frame at twice its size from y = 112, bars above and below.
wait_picture "$main" "$work/square.png" 0
press_in "$main" alt+Return # smoothed: neighbouring pixels blend
wait_picture "$main" "$work/square.png" 1
press_in "$main" alt+Return # windowed again
wait_size "$main" 640x400
wait_picture "$main" "$work/expected.ppm" 0

exec 5>&-
close_window "$main"
[ "$(wait_status probe)" = 0 ] || fail "exit status $(cat "$work/probe.status")"
echo "display test passed"
