# Renders models and scenes with view3dscene and compares the renderings; sourced by
# tests/e2e/material_pictures_test.sh and tools/sterngarten_pictures.sh after
# tests/e2e/lib.sh (for $work and fail), with a display started (start_x bare).
# PICTURE_DIFF names the picture_diff program.

# At most this share of a model's pixels, in percent, may differ between its renderings.
picture_limit=1

# Renders an OBJ model or a VRML scene from its default viewpoint at 800x600 into a PNG,
# and fails when view3dscene could not load everything: it writes the warnings of a load
# (a texture or a material library it cannot read) only to the log in its configuration
# directory, so each render gets a private one. "any" as a third argument accepts them.
render_picture() { # model-or-scene picture.png [any]
    local file=$1 picture status=0 home log
    picture="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
    home=$(mktemp -d "$work/view3dscene.XXXXXX")
    log="$home/.config/view3dscene/view3dscene.log"
    (cd "$(dirname "$file")" && HOME=$home XDG_CONFIG_HOME=$home/.config timeout 120 \
        view3dscene "$(basename "$file")" --geometry 800x600 --screenshot 0 "$picture") \
        > "$picture.out" 2>&1 || status=$?
    [ "$status" = 0 ] && [ -s "$picture" ] ||
        fail "view3dscene $file: status $status: $(cat "$picture.out")"
    [ -s "$log" ] || fail "view3dscene $file: no log in $log"
    # Every run warns that it reads its configuration early; that one says nothing. The
    # others, with their indented lines, are kept in picture.png.warnings.
    awk '/^Warning:/ { keep = !/ApplicationConfig/ } /^Warning:/ || /^ / { if (keep) print; next }
         { keep = 0 }' "$log" > "$picture.warnings"
    [ "${3:-}" = any ] || [ ! -s "$picture.warnings" ] ||
        fail "view3dscene $file warns: $(cat "$log")"
}

# Prints the figures of two renderings (picture_diff's line); the status is picture_diff's
# with the limit: 0 within it, 1 beyond it or when no pixel shows the model.
compare_renderings() { # a.png b.png [mask.png]
    convert "$1" -alpha off -depth 8 "ppm:$1.ppm"
    convert "$2" -alpha off -depth 8 "ppm:$2.ppm"
    local status=0
    if [ -n "${3:-}" ]; then
        "$PICTURE_DIFF" --limit "$picture_limit" --mask "$3.ppm" "$1.ppm" "$2.ppm" || status=$?
        convert "$3.ppm" "$3"
    else
        "$PICTURE_DIFF" --limit "$picture_limit" "$1.ppm" "$2.ppm" || status=$?
    fi
    [ "$status" -le 1 ] || fail "picture_diff $1 $2: status $status"
    return "$status"
}

# tovrmlx3d reads a scene without an error or a warning, and finds faces in it.
check_scene_reads() { # scene.wrl
    local status=0
    tovrmlx3d "$1" --encoding classic > "$1.reread" 2> "$1.reader" || status=$?
    [ "$status" = 0 ] || fail "tovrmlx3d $1: status $status: $(cat "$1.reader")"
    [ ! -s "$1.reader" ] || fail "tovrmlx3d $1: $(cat "$1.reader")"
    grep -q 'IndexedFaceSet' "$1.reread" || fail "tovrmlx3d $1: no face set read"
}
