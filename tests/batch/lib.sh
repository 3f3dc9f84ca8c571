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
