#!/usr/bin/env bash
# A whole conversion in the real window: the answers typed with xdotool after each
# "? ", the worked example's VRML file written next to the program (which was
# started from another directory), the work files gone, the final screen pixel for
# pixel as expected with "Press any key to continue" on row 25, a key press and exit
# status 0. Then a run closed at the second question ends with status 0 and leaves
# no work files.
source "$(dirname "$0")/lib.sh"
start_x

app="$work/app"
mkdir -p "$app" "$work/elsewhere"
cp "$QUILLFORM" "$app/quillform"
printf 'v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0 0\r\nvt 1 0\r\nvt 0 1\r\nf 1/1 2/2 3/3\r\n' \
    > "$app/model.obj"

# The final screen: 27 rows went through the 24-row scrolling region, so the first
# four scrolled away; row 25 holds the prompt.
"$PROBE" expected-text > "$work/final.ppm" <<'ROWS'

 This program will only read ASCII obj files 
 that use a texture.  Most textures from obj files
 use TIF files as the texture. The output is a 
 VRML file. Most VRML viewers do not take TIF files 
 so if you have a TIF texture file you will need to 
 convert it to JPEG and enter the JPEG texture file.

 Convert an OBJ file with texture to a vrml file.

 ENTER OBJ file (.obj): 
? model.obj
 ENTER Texture file name (.jpg): 
? tex.jpg
 ENTER VRML file (.wrl): 
? model.wrl


 insert geometry points
 insert texture points
 insert geometry index 
 insert texture index 
 Done ! 

Press any key to continue
ROWS

cd "$work/elsewhere"
launch run "$app/quillform"
main=$(find_window Untitled)
type_answers "$main" model.obj tex.jpg model.wrl

# The screen settles on the final picture once the conversion is done.
for _ in $(seq 100); do
    import -window "$main" "$work/shot.png"
    differing=$(compare -metric AE "$work/shot.png" "$work/final.ppm" null: 2>&1) || true
    [ "$differing" = 0 ] && break
    sleep 0.2
done
if [ "$differing" != 0 ]; then
    cp "$work/shot.png" "${TMPDIR:-/tmp}/converter_test_final_screen.png"
    fail "final screen: $differing pixels differ (kept in ${TMPDIR:-/tmp}/converter_test_final_screen.png;" \
        "files: $(ls "$app" | tr '\n' ' '))"
fi

expected=$(printf '%s\r\n' '#VRML V2.0 utf8' \
    '# converter QUILLFORM by Arvendel arvendel@quillform.example' ' ' 'Group {' 'children [' \
    'Shape {' 'appearance' 'Appearance {' 'material' 'Material {' '' 'diffuseColor 1 1 1' \
    'specularColor 0.8 0.8 0.8' '}' 'texture' 'ImageTexture {' 'url "tex.jpg"' '}' '}' \
    'geometry' 'IndexedFaceSet {' 'coord' 'Coordinate {' 'point [' '0 0 0,' '1 0 0,' '0 1 0,' \
    '0.0 0.0 0.0' ']' '}' 'texCoord' 'TextureCoordinate {' 'point [' '0.0000 1.0000,' \
    '1.0000 1.0000,' '0.0000 0.0000,' '0.0 0.0' ']' '}' 'solid FALSE' 'creaseAngle 0.5' \
    'coordIndex [' ' 0 ,  1 ,  2 , -1,' ']' 'texCoordIndex [' ' 0 ,  1 ,  2 , -1,' ']' '}' '}' \
    ']' '}' | od -An -c)
[ "$(od -An -c "$app/model.wrl")" = "$expected" ] || fail "model.wrl is not the expected file"
ls "$app"/TEMP_* 2> /dev/null && fail "work files left behind"
[ -z "$(ls "$work/elsewhere")" ] || fail "files written in the starting directory"

press_in "$main" space
[ "$(wait_status run)" = 0 ] || fail "exit status $(cat "$work/run.status")"

# Closed at the second question.
rm "$app/model.wrl"
launch closed "$app/quillform"
main=$(find_window Untitled)
type_answers "$main" model.obj
close_window "$main"
[ "$(wait_status closed)" = 0 ] || fail "closed: exit status $(cat "$work/closed.status")"
[ "$(ls "$app")" = "$(printf 'model.obj\nquillform')" ] || fail "left behind: $(ls "$app")"
echo "converter test passed"
