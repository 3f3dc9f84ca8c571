#!/usr/bin/env bash
# The benchmark's scene checker (scene_check) must be able to fail. A small model of
# triangles (a relative face, a face without texture indices, a face of two corners that
# the converter skips) is converted by the program, and its scene passes `indices`; then
# each deliberately wrong copy of that scene is caught, with the line it names. `compare`
# passes a scene against itself and catches a moved point and a concave polygon cut into
# a fan that reaches outside it.
# Environment: QUILLFORM, SCENE_CHECK (set by CTest).
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
complain() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

printf '%s\r\n' 'v 0 0 0' 'v 1 0 0' 'v 1 1 0' 'v 0 1 0' 'vt 0 0' 'vt 1 0' 'vt 1 1' 'vt 0 1' \
    'f 1/1 2/2 3/3' 'f 1/1 3/3 4/4' 'f -4/-4 -2/-2 -1/-1' 'f 2 3 4' 'f 1/1 2/2' > small.obj
"$QUILLFORM" --batch small.obj model.jpg good.wrl > /dev/null

# The scene with line `n` (counted from 1) of the list `name` replaced by `text`, or
# deleted (text "-"), or with `text` added before the list's end (n 0).
mutated() { # name, n, text
    awk -v name="$1" -v n="$2" -v text="$3" '
        { line = $0; sub(/\r$/, "", line) }
        line == name " [" { inside = 1; count = 0; print; next }
        inside && line ~ /^\]/ { inside = 0; if (n == 0) printf "%s\r\n", text }
        inside && ++count == n { if (text != "-") printf "%s\r\n", text; next }
        { print }' "good.wrl"
}

# label | scene made by | status | text the output must hold
cases=(
    "the program's scene|cat good.wrl|0|indices: 4 triangles, every coordIndex line"
    "a wrong point index|mutated coordIndex 2 ' 0 ,  3 ,  2 , -1,'|1|scene.wrl line 46 (coordIndex): '0 ,  3 ,  2 , -1,' where the model's face at line 10 gives 0 2 3 -1"
    "a relative face read wrong|mutated coordIndex 3 ' 1 ,  2 ,  3 , -1,'|1|where the model's face at line 11 gives 0 2 3 -1"
    "a wrong texture index|mutated texCoordIndex 1 ' 0 ,  1 ,  3 , -1,'|1|(texCoordIndex): '0 ,  1 ,  3 , -1,'"
    "a corner without a texture index not given 0|mutated texCoordIndex 4 ' 1 ,  2 ,  3 , -1,'|1|where the model's face at line 12 gives 0 0 0 -1"
    "a missing line|mutated coordIndex 4 -|1|the list ends, where the model's face at line 12 gives 1 2 3"
    "an extra line|mutated texCoordIndex 0 ' 0 ,  1 ,  2 , -1,'|1|'0 ,  1 ,  2 , -1,' after the model's last face"
    "a line without its -1|mutated coordIndex 1 ' 0 ,  1 ,  2 ,'|1|(coordIndex): '0 ,  1 ,  2 ,'"
    "a field that is not a number|mutated coordIndex 1 ' 0 ,  1 ,  2x , -1,'|1|(coordIndex): '0 ,  1 ,  2x , -1,'"
    "no texCoordIndex list|sed 's/texCoordIndex/otherIndex/' good.wrl|1|no texCoordIndex list"
)
for row in "${cases[@]}"; do
    IFS='|' read -r label maker status text <<< "$row"
    eval "$maker" > scene.wrl
    got=0
    output=$("$SCENE_CHECK" indices small.obj scene.wrl 2>&1) || got=$?
    [ "$got" -eq "$status" ] || complain "$label: status $got, not $status: $output"
    [[ "$output" == *"$text"* ]] || complain "$label: no '$text' in: $output"
done

# A polygon cannot be checked (status 2), and says so.
printf 'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n' > square.obj
got=0
output=$("$SCENE_CHECK" indices square.obj good.wrl 2>&1) || got=$?
[ $got -eq 2 ] && [[ "$output" == *"a polygon"* ]] || complain "a polygon: status $got: $output"

# compare: a concave pentagon, whole in one scene; cut from its concave corner (covering
# it exactly) or as a fan from its first corner (reaching outside it) in the other.
scene() { # coordIndex values, one face per line
    printf '#VRML V2.0 utf8\nGroup { children [ Shape {\n geometry IndexedFaceSet {\n'
    printf '  coord Coordinate { point [\n0 0 0,\n4 0 0,\n4 4 0,\n2 1 0,\n0 4 0,\n] }\n'
    printf '  coordIndex [\n%s\n]\n }\n} ] }\n' "$1"
}
scene '0 1 2 3 4 -1' > whole.wrl
scene $'3 4 0 -1\n3 0 1 -1\n3 1 2 -1' > cut.wrl
scene $'0 1 2 -1\n0 2 3 -1\n0 3 4 -1' > fan.wrl
sed 's/^2 1 0,/2 1.5 0,/' cut.wrl > moved.wrl
compare_cases=(
    "a scene against itself|good.wrl good.wrl|0|the same model"
    "a polygon cut exactly|cut.wrl whole.wrl|0|cut in cut.wrl into triangles of their own corners that cover each exactly"
    "a concave polygon cut as a fan|fan.wrl whole.wrl|1|1 triangles or polygons not covered exactly"
    "a moved point|moved.wrl cut.wrl|1|1 values differ"
)
for row in "${compare_cases[@]}"; do
    IFS='|' read -r label scenes status text <<< "$row"
    got=0
    # shellcheck disable=SC2086
    output=$("$SCENE_CHECK" compare $scenes 2>&1) || got=$?
    [ "$got" -eq "$status" ] || complain "compare, $label: status $got, not $status: $output"
    [[ "$output" == *"$text"* ]] || complain "compare, $label: no '$text' in: $output"
done

[ $failures -eq 0 ] || exit 1
echo "scene_check: $((${#cases[@]} + ${#compare_cases[@]} + 1)) cases"
