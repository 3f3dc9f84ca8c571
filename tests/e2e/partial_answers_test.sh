#!/usr/bin/env bash
# One or two names on the command line are the first answers, and the window asks
# for the rest as usual: given the model and the texture, it asks for the scene,
# which is typed; given the model alone, it asks for both. Each run writes the
# expected scene next to the program and ends with status 0 after a key.
source "$(dirname "$0")/lib.sh"
start_x

app="$work/app"
mkdir -p "$app" "$work/elsewhere"
copy_program "$app"
triangle_model > "$app/model.obj"
triangle_vrml tex.jpg > "$work/expected.wrl"
cd "$work/elsewhere"

# given | typed (each row: the names on the command line, then those typed)
rows=("model.obj tex.jpg|two.wrl" "model.obj|tex.jpg one.wrl")
for row in "${rows[@]}"; do
    IFS='|' read -r given typed <<< "$row"
    read -r -a given_names <<< "$given"
    read -r -a typed_names <<< "$typed"
    scene=${typed_names[${#typed_names[@]} - 1]}
    name=${scene%.wrl}
    launch "$name" "$app/quillform" "${given_names[@]}"
    main=$(find_window Untitled)
    type_answers "$main" "${typed_names[@]}"
    for _ in $(seq 100); do
        [ -f "$app/$scene" ] && ! compgen -G "$app/TEMP_*" > /dev/null && break
        sleep 0.1
    done
    cmp "$work/expected.wrl" "$app/$scene" || fail "$given: $scene is not the expected scene"
    press_in "$main" space
    [ "$(wait_status "$name")" = 0 ] || fail "$given: exit status $(cat "$work/$name.status")"
done
[ -z "$(ls "$work/elsewhere")" ] || fail "files written in the starting directory"
echo "partial answers test passed"
