# Shared by the end-to-end tests: a private X server with a window manager, the
# program's windows found by title, keys typed with xdotool, screenshots.
# Every test sources this file and calls start_x first.

set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../conversion_text.sh"

work=$(mktemp -d)

cleanup() {
    local status=$?
    # Process numbers come round again quickly (pid_max is 32768 here), so the number of
    # a process that has ended may already belong to another test's X server: only a
    # launched program that has not told its status, and this shell's jobs that still
    # run, are stopped.
    for file in "$work"/*.pid; do
        [ -f "$file" ] && [ ! -f "${file%.pid}.status" ] && kill "$(cat "$file")" 2>/dev/null || true
    done
    local running
    running=$(jobs -pr)
    [ -z "$running" ] || kill $running 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

# A copy of the program in the folder `dir`, with the window's library it loads from
# its own folder (the build keeps it beside the program).
copy_program() { # dir
    cp "$QUILLFORM" "$1/quillform"
    cp "$(dirname "$QUILLFORM")/quillform-window.so" "$1/"
}

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -f "$log" ] && { echo "--- $log"; tail -n 40 "$log"; } >&2
    done
    exit 1
}

# Xvfb on a free display number, then openbox, which places and focuses new
# windows and turns its close action into the close box's request. "start_x bare"
# leaves out the window manager: every size a client asks for is then granted.
start_x() {
    # Two servers starting at the same moment may both pick one free number and one
    # of them gives up ("server already running"); that one tries again. Its check
    # of the number is a connection to the other server, and a server whose only
    # client leaves resets, refusing for a moment a window manager that connects
    # then ("Failed to open the display"): the servers are told never to reset.
    local number="" attempt
    for attempt in 1 2 3 4 5; do
        rm -f "$work/display"
        mkfifo "$work/display"
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> "$work/display" \
            > "$work/xvfb.log" 2>&1 &
        read -r -t 10 number < "$work/display" && [ -n "$number" ] && break
        number=""
        sleep "0.$((RANDOM % 5 + 1))"
    done
    [ -n "$number" ] || fail "Xvfb did not start"
    export DISPLAY=":$number"
    [ "${1:-}" = bare ] && return 0
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "openbox did not start"
}

# Starts a program in the background; its status lands in $work/<name>.status.
launch() { # name, command...
    local name=$1
    shift
    (
        set +e
        "$@" > "$work/$name.out" 2> "$work/$name.log" &
        echo $! > "$work/$name.pid"
        wait $!
        echo $? > "$work/$name.status"
    ) &
}

# Waits for a program started with launch to end; prints its exit status.
wait_status() { # name [seconds]
    local name=$1 limit=${2:-20}
    for _ in $(seq $((limit * 10))); do
        [ -s "$work/$name.status" ] && { cat "$work/$name.status"; return 0; }
        sleep 0.1
    done
    fail "$name did not end within $limit s"
}

# The id of the window with exactly this title, waiting for it to appear.
find_window() { # title [seconds]
    local id="" deadline=$((SECONDS + ${2:-20}))
    # A window that goes while the search walks the tree (a box just answered, a
    # program ending) makes xdotool give up with BadWindow: the search is made again.
    while :; do
        id=$(timeout "${2:-20}" xdotool search --sync --onlyvisible --name "^$1\$" 2> /dev/null |
            head -n 1) || id=""
        [ -z "$id" ] || break
        [ "$SECONDS" -lt "$deadline" ] || fail "no window titled '$1'"
        sleep 0.1
    done
    echo "$id"
}

# "WIDTHxHEIGHT" of a window's client area.
window_size() {
    xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

map_state() { xwininfo -id "$1" | awk '/Map State:/ {print $3}'; }

# Gives a window the input focus; keys typed afterwards go to it (real key events
# through XTEST, not synthetic ones, which clients may ignore).
focus() { xdotool windowactivate --sync "$1" > /dev/null 2>&1 || xdotool windowfocus --sync "$1"; }

# Presses keys in a window.
press_in() { # window, keys...
    focus "$1"
    shift
    xdotool key "$@"
}

# Types each answer into a window, ended by Enter. At most 15 keys wait in the
# program's queue and the rest are lost, so the answers go in at a pace a loaded
# machine keeps up with.
type_answers() { # window, answers...
    focus "$1"
    shift
    local answer
    for answer in "$@"; do
        xdotool type --delay 40 "$answer"
        xdotool key Return
        sleep 0.3
    done
}

# The window manager's close action (Alt+F4 in openbox) on a window.
close_window() { press_in "$1" alt+F4; }

# The same close action asked of the window manager for the window itself
# (_NET_CLOSE_WINDOW), whatever holds the focus: while a modal box of the window is
# open, activating the window may hand the focus to the box, and Alt+F4 then goes there.
close_window_by_manager() { wmctrl -i -c "$1"; }

# The expected text appears in a program's standard error within a few seconds.
wait_log() { # name, fixed text
    for _ in $(seq 100); do
        grep -qF -- "$2" "$work/$1.log" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "'$2' never appeared in $1's standard error"
}
