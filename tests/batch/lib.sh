# Shared by the batch-mode tests: a private directory (also the runs' TMPDIR, so
# that no work directory can hide elsewhere), failures, and small models.
set -euo pipefail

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

# The screen lines of a run that converts, for the three names given.
screen_lines() { # obj texture wrl
    cat <<LINES
Software by Arvendel arvendel@quillform.example
Input files and output files must be 8 characters prefix 
and 3 character suffix (DOS standard). 
 Beta software use at your own risk.

 This program will only read ASCII obj files 
 that use a texture.  Most textures from obj files
 use TIF files as the texture. The output is a 
 VRML file. Most VRML viewers do not take TIF files 
 so if you have a TIF texture file you will need to 
 convert it to JPEG and enter the JPEG texture file.

 Convert an OBJ file with texture to a vrml file.

 ENTER OBJ file (.obj): 
? $1
 ENTER Texture file name (.jpg): 
? $2
 ENTER VRML file (.wrl): 
? $3


LINES
}
