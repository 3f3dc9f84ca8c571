# Opens VRML scenes in the independent readers and checks what each saw against the
# model's own facts. Sourced after tests/e2e/lib.sh (for $work and fail), by
# tests/e2e/readers_test.sh and by any test that needs one reader's word on a scene (the
# KiCad check: kicad_check). The readers that draw (view3dscene, MeshLab) need a display:
# call start_x bare first.
#
#   reader_report READER SCENE.wrl REPORT.json   opens the scene, writes the report
#   reader_check READER SCENE.wrl FACTS.json     opens it and compares; prints the problems,
#                                                returns 1 when there are any
#   model_facts MODEL.obj TEXTURE FACTS.json     what the model says about itself
#   kicad_check SCENE.wrl MODEL.obj              KiCad 6 loads the scene with the model's
#                                                shapes and colours (no textures: KiCad has none)
readers_e2e=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# VTK, Coin and KiCad's plugin are modules of Debian's Python, whatever python3 comes first
# on the PATH.
readers_python=/usr/bin/python3
readers_js=$readers_e2e/readers_js
# Every reader that reader_check knows, in the order the test runs them.
readers_all=(tovrmlx3d view3dscene coin vtk meshlab blender three x3d-tidy kicad)

model_facts() { # model.obj texture facts.json
    "$readers_python" "$readers_e2e/readers_model.py" facts "$1" "$2" > "$3" ||
        fail "readers_model.py facts $1"
}

# The report line a probe printed (its other output is the reader's own talk).
report_line() { # output report.json
    sed -n 's/^REPORT //p' "$1" > "$2"
    [ -s "$2" ]
}

# Writes REPORT.json for one reader. A reader that crashes or gives no report gets a
# report that says so (loaded false, and its status and last words).
reader_report() { # reader scene.wrl report.json
    local reader=$1 scene=$2 out=$3 status=0 log="$3.talk"
    local folder name
    folder=$(cd "$(dirname "$scene")" && pwd)
    name=$(basename "$scene")
    case "$reader" in
    "tovrmlx3d")
        (cd "$folder" && timeout 300 tovrmlx3d "$name" --encoding xml) > "$out.x3d" 2> "$log" ||
            status=$?
        # Every word tovrmlx3d says about a scene is a complaint.
        if [ "$status" = 0 ] && [ ! -s "$log" ]; then
            "$readers_python" "$readers_e2e/readers_probe.py" x3d tovrmlx3d "$out.x3d" > "$out.probe" 2>&1
        else
            echo "status $status: $(head -c 600 "$log")" > "$out.probe"
        fi
        ;;
    "x3d-tidy")
        [ -d "$readers_js/node_modules/x3d-tidy" ] ||
            fail "x3d-tidy is not installed in $readers_js: scripts/install_deps.sh test"
        (cd "$folder" && timeout 300 node --require "$readers_js/x3d_tidy_node20.cjs" \
            "$readers_js/node_modules/x3d-tidy/bin/x3d-tidy.js" -i "$name" -o "$out.x3d") \
            > "$log" 2>&1 || status=$?
        if [ "$status" = 0 ] && [ -s "$out.x3d" ]; then
            "$readers_python" "$readers_e2e/readers_probe.py" x3d x3d-tidy "$out.x3d" > "$out.probe" 2>&1
        else
            echo "status $status: $(head -c 600 "$log")" > "$out.probe"
        fi
        ;;
    "three")
        [ -d "$readers_js/node_modules/three" ] ||
            fail "three is not installed in $readers_js: scripts/install_deps.sh test"
        (cd "$folder" && timeout 300 node "$readers_js/three_probe.mjs" "$name") > "$out.probe" 2>&1 ||
            status=$?
        ;;
    "view3dscene")
        # It renders the scene from its default viewpoint; render_picture (pictures.sh)
        # fails on any warning of the load, a texture it cannot read among them.
        local picture="$out.png" share
        (render_picture "$scene" "$picture") > "$log" 2>&1 || status=$?
        if [ "$status" = 0 ]; then
            # The share of the picture that is not the viewer's background.
            share=$(convert "$picture" -alpha off -fill black -opaque 'rgb(26,26,26)' \
                -fill white +opaque black -colorspace gray -format '%[fx:mean]' info:)
            printf 'REPORT {"reader": "view3dscene", "loaded": true, "error": "", "shapes": [], "bbox": null, "drawn": %s}\n' \
                "$share" > "$out.probe"
        else
            echo "status $status: $(grep -m1 "^FAIL" "$log" | head -c 600)" > "$out.probe"
        fi
        ;;
    "meshlab")
        (cd "$folder" && QT_QPA_PLATFORM=xcb timeout 300 meshlabserver -i "$name" -o "$out.ply" -m vc wt) \
            > "$log" 2>&1 || status=$?
        if [ "$status" = 0 ]; then
            "$readers_python" "$readers_e2e/readers_probe.py" meshlab "$log" "$out.ply" > "$out.probe" 2>&1
        else
            echo "status $status: $(grep -v '^$' "$log" | tail -n 3)" > "$out.probe"
        fi
        ;;
    "blender")
        # Blender's own configuration stays out of the user's home.
        (cd "$folder" && HOME="$work/blender-home" timeout 300 blender -b --factory-startup \
            --python "$readers_e2e/readers_probe.py" -- blender "$name") > "$out.probe" 2>&1 ||
            status=$?
        ;;
    "coin" | "vtk" | "kicad")
        (cd "$folder" && timeout 300 "$readers_python" "$readers_e2e/readers_probe.py" "$reader" "$name") \
            > "$out.probe" 2>&1 || status=$?
        ;;
    *) fail "no reader called $reader" ;;
    esac
    if ! report_line "$out.probe" "$out"; then
        local words
        words=$(grep -v '^REPORT ' "$out.probe" | tail -n 3 | tr '\n' ' ' | head -c 500)
        [ "$status" -gt 128 ] && words="killed by signal $((status - 128)) $words"
        printf '{"reader": "%s", "loaded": false, "error": "status %s: %s", "shapes": [], "bbox": null}\n' \
            "$reader" "$status" "$(printf '%s' "$words" | tr -d '"\\')" > "$out"
    fi
}

# Prints the problems a reader had with a scene; returns 1 when there are any.
reader_check() { # reader scene.wrl facts.json
    local reader=$1 scene=$2 facts=$3 report
    report="$work/report.$(basename "$scene" .wrl).$reader.$RANDOM.json"
    reader_report "$reader" "$scene" "$report"
    if [ "$reader" = view3dscene ]; then
        "$readers_python" - "$report" <<'EOF'
import json, sys
seen = json.load(open(sys.argv[1]))
if not seen["loaded"]:
    print("view3dscene: did not render the scene without a warning: " + seen["error"])
    sys.exit(1)
if seen["drawn"] < 0.01:
    print("view3dscene: the scene covers %.4f of the picture" % seen["drawn"])
    sys.exit(1)
EOF
        return
    fi
    "$readers_python" "$readers_e2e/readers_probe.py" check "$reader" "$report" "$facts" \
        "$(cd "$(dirname "$scene")" && pwd)"
}

# KiCad 6's VRML reader loads the scene, with one mesh per Shape of the model, each with
# its material's colour, and the model's bounding box. For a scene written without
# textures (--no-textures): KiCad rejects every face set with texture indices.
kicad_check() { # scene.wrl model.obj
    local facts="$work/kicad.$(basename "$2" .obj).facts.json"
    model_facts "$2" "" "$facts"
    reader_check kicad "$1" "$facts"
}
