# Shared by the batch-mode tests: a private directory (also the runs' TMPDIR, so
# that no work directory can hide elsewhere), failures, and small models.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../conversion_text.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/run"
cd "$work/run"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The work directories of every run are gone.
no_work_left() {
    [ -z "$(ls -A "$TMPDIR")" ] || fail "left in TMPDIR: $(ls -A "$TMPDIR")"
    ! ls "$work"/run/TEMP_* > /dev/null 2>&1 || fail "work files in the current directory"
}

# A model of n quads in a strip, 2n+2 vertices and as many texture vertices.
strip_model() { # n
    awk -v n="$1" 'BEGIN {
        for (i = 0; i <= n; ++i) { printf "v %d 0 0\r\nv %d 1 0\r\n", i, i }
        for (i = 0; i <= n; ++i) { printf "vt %.4f 0\r\nvt %.4f 1\r\n", i / n, i / n }
        for (i = 0; i < n; ++i) {
            a = 2 * i + 1
            printf "f %d/%d %d/%d %d/%d\r\n", a, a, a + 2, a + 2, a + 3, a + 3
            printf "f %d/%d %d/%d %d/%d\r\n", a, a, a + 3, a + 3, a + 1, a + 1
        }
    }'
}

# The state letter of process `pid` (T when stopped), or nothing once it is gone.
process_state() { # pid
    local rest
    read -r rest 2> /dev/null < "/proc/$1/stat" || return 0
    rest=${rest##*) }
    echo "${rest%% *}"
}

# Waits for job `pid` to end and sets `status` to its exit status: a job that was
# stopped and continued may first be reported as stopped (128 + SIGSTOP).
wait_for_end() { # pid
    while :; do
        status=0
        wait "$1" || status=$?
        [ "$status" = $((128 + $(kill -l STOP))) ] || return 0
        sleep 0.01
    done
}

# Starts `program --batch big.obj tex.jpg scene` as a background job (the caller has
# job control on) and stops it in the middle of its conversion: its work files exist
# and its last stage has not begun. Sets `pid`. Signalled blindly instead, a fast
# build, or a test slowed by a loaded machine, could see the run finish first; a run
# caught too late is let finish, and another started, up to five times.
start_stopped_run() { # program scene
    local state
    for _ in 1 2 3 4 5; do
        "$1" --batch big.obj tex.jpg "$2" > "$work/stopped_run.txt" 2> /dev/null &
        pid=$!
        for _ in $(seq 500); do
            compgen -G "$TMPDIR/quillform.$pid.*/TEMP_F.TMP" > /dev/null && break
            sleep 0.01
        done
        kill -s STOP "$pid" 2> /dev/null || true
        for _ in $(seq 300); do
            state=$(process_state "$pid")
            [ "$state" = T ] || [ "$state" = Z ] || [ -z "$state" ] && break
            sleep 0.01
        done
        if [ "$state" = T ] && compgen -G "$TMPDIR/quillform.$pid.*/TEMP_F.TMP" > /dev/null &&
            ! grep -qx ' insert texture index ' "$work/stopped_run.txt"; then
            return 0
        fi
        kill -s CONT "$pid" 2> /dev/null || true
        wait_for_end "$pid"
        rm -f "$2"
    done
    fail "$2: no run was stopped before its last stage"
}
