#!/usr/bin/env bash
# An exposed window is drawn again. The server keeps the content of a covered window
# but not of an unmapped one, so a window that is unmapped and mapped again comes
# back empty, and only the program's answer to the expose puts the picture back.
# With no window manager the map brings no size change, only the expose; and the
# probe has the builder stopped, so no new frame draws the page otherwise.
source "$(dirname "$0")/lib.sh"
start_x bare

launch probe "$PROBE" still
main=$(find_window Untitled)
wait_log probe "page still"

# Pixels that differ between the window and its picture before the first unmap.
differing() { # window
    local count
    import -window "$1" "$work/shot.png"
    count=$(compare -metric AE "$work/shot.png" "$work/before.png" null: 2>&1) || true
    [[ "$count" =~ ^[0-9.e+]+$ ]] || fail "no comparison: $count"
    echo "$count"
}

import -window "$main" "$work/before.png"
colours=$(identify -format %k "$work/before.png")
[ "$colours" -ge 16 ] || fail "the page is not on screen ($colours colours)"

for round in 1 2 3; do
    xdotool windowunmap --sync "$main"
    xdotool windowmap --sync "$main"
    shown=no
    for _ in $(seq 30); do
        sleep 0.1
        last=$(differing "$main")
        [ "$last" = 0 ] && { shown=yes; break; }
    done
    [ $shown = yes ] || fail "map $round: $last pixels differ from the picture before"
done

echo "expose test passed"
