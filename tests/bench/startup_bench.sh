#!/usr/bin/env bash
# Benchmark (not a test): the program's start-up figures, each beside peers timed in
# the same run on the same input:
# 1. a batch run of a one-triangle model, one run after another: the median wall time
#    of 21 runs, and of 21 runs each of the minimal buffered converter
#    (conversion_bench --minimal), Assimp's command-line tool and ctmconv;
# 2. the Sterngarten scene of Debian's stellarium-data (6.6 MB of OBJ) through
#    --batch against the minimal buffered converter: medians of 7 runs each, their
#    ratio, and the same peers; the OBJ file alone, so that both write the one-texture
#    scene, and then beside its library and maps, as the scene of its 21 materials;
# 3. the time from the program's start to its banner on screen, under Xvfb with
#    openbox: the median of 21 runs.
# The peers write PLY files, which nothing reads; they only stand beside the program
# on the same model. `scripts/install_deps.sh bench` installs what this needs.
# Usage: tests/bench/startup_bench.sh [build directory, default build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
program=$build/quillform
minimal=$build/tests/converter/conversion_bench
sterngarten=/usr/share/stellarium/scenery3d/Sterngarten/Sterngarten_Wien_innerArea.obj
for needed in "$program" "$minimal" "$build/tests/e2e/banner_bench" "$build/tests/e2e/quillform_probe" \
    "$sterngarten"; do
    [ -e "$needed" ] || { echo "missing: $needed (build the tree; scripts/install_deps.sh bench)" >&2; exit 2; }
done
source "$root/tests/e2e/lib.sh"
cd "$work"
export TMPDIR=$work

# The wall time of each of `count` runs of a command, one after another, in
# microseconds, sorted; the command's output goes nowhere, and a failure stops it all.
timed_runs() { # count, command...
    local count=$1 i start end
    shift
    for ((i = 0; i < count; ++i)); do
        start=${EPOCHREALTIME/./}
        "$@" > /dev/null 2>&1 || fail "$* ended with status $?"
        end=${EPOCHREALTIME/./}
        echo $((end - start))
    done | sort -n
}

# "median M ms (L to H)" of sorted microseconds on standard input; M alone with "bare".
summary() { # [bare]
    awk -v bare="${1:-}" '{ t[NR] = $1 } END {
        m = t[int((NR + 1) / 2)] / 1000
        if (bare) printf "%.1f", m
        else printf "median %.1f ms (%.1f to %.1f)", m, t[1] / 1000, t[NR] / 1000 }'
}

echo "== a one-triangle model in a batch run, 21 runs one after another each"
triangle_model > triangle.obj
printf '  %-28s %s\n' "quillform --batch" "$(timed_runs 21 "$program" --batch triangle.obj model.jpg triangle.wrl | summary)"
printf '  %-28s %s\n' "minimal buffered converter" "$(timed_runs 21 "$minimal" --minimal triangle.obj minimal.wrl model.jpg | summary)"
printf '  %-28s %s\n' "assimp export (to PLY)" "$(timed_runs 21 assimp export triangle.obj assimp.ply | summary)"
printf '  %-28s %s\n' "ctmconv (to PLY)" "$(timed_runs 21 ctmconv triangle.obj ctmconv.ply | summary)"
cmp -s triangle.wrl minimal.wrl || fail "the two scenes of the triangle differ"

echo "== the Sterngarten scene ($(($(stat -c %s "$sterngarten") / 1000)) kB of OBJ), 7 runs each"
ln -s "$sterngarten" sterngarten.obj
ours=$(timed_runs 7 "$program" --batch sterngarten.obj model.jpg sterngarten.wrl)
theirs=$(timed_runs 7 "$minimal" --minimal sterngarten.obj minimal.wrl model.jpg)
printf '  %-28s %s\n' "quillform --batch" "$(summary <<< "$ours")"
printf '  %-28s %s\n' "minimal buffered converter" "$(summary <<< "$theirs")"
printf '  %-28s %s\n' "ratio of the medians" \
    "$(awk -v a="$(summary bare <<< "$ours")" -v b="$(summary bare <<< "$theirs")" 'BEGIN { printf "%.2f", a / b }')"
printf '  %-28s %s\n' "assimp export (to PLY)" "$(timed_runs 7 assimp export sterngarten.obj assimp.ply | summary)"
printf '  %-28s %s\n' "ctmconv (to PLY)" "$(timed_runs 7 ctmconv sterngarten.obj ctmconv.ply | summary)"
# The minimal program writes texture values below -1 in a shorter form, and this
# model has some: the scenes may differ in those bytes, never in their size.
if cmp -s sterngarten.wrl minimal.wrl; then
    echo "  the two scenes are equal byte for byte"
else
    echo "  the two scenes: $(stat -c %s sterngarten.wrl) and $(stat -c %s minimal.wrl) bytes," \
        "$(cmp -l sterngarten.wrl minimal.wrl | wc -l) bytes differ"
fi

# Beside its library and its maps, the model's own materials: a Shape for each.
mkdir with_materials
for file in "${sterngarten%.obj}".mtl "${sterngarten%.obj}"; do ln -s "$file" with_materials/; done
ln -s "$sterngarten" with_materials/
materials=$(timed_runs 7 "$program" --batch "with_materials/${sterngarten##*/}" model.jpg materials.wrl)
printf '  %-28s %s\n' "with its 21 materials" "$(summary <<< "$materials")"
[ "$(grep -c '^Shape {' materials.wrl)" -ge 21 ] || fail "the materials did not make a Shape each"

echo "== start to banner on screen, under Xvfb with openbox"
start_x
screen_lines a b c | head -n 15 | "$build/tests/e2e/quillform_probe" expected-text > banner.ppm
printf '  %s\n' "$("$build/tests/e2e/banner_bench" banner.ppm 15 21 "$program")"
