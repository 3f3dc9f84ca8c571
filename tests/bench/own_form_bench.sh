#!/usr/bin/env bash
# Benchmark (not a test): scenes in the model's own form, each conversion beside the
# same conversion by an earlier build of the program, timed in the same run with the
# two builds taking turns:
# 1. the 2M-triangle grid of conversion_bench (one material: the template's form);
# 2. the same grid with 1,000 materials that change every 100 faces
#    (conversion_bench --materials; a Shape for each material, with lists of its own);
# 3. the Sterngarten scene of Debian's stellarium-data beside its library and maps
#    (21 materials, a Shape for each; a batch run, the whole process timed);
# each as the median of `runs` runs per build and the ratio of the medians; then
# 4. the grid with colours and normals at every point in the model's own form against
#    the same grid without colours in the template's form (conversion_bench
#    --own-form, this build alone), and the memory each conversion added.
# `scripts/install_deps.sh bench` installs the Sterngarten scene.
# Usage: tests/bench/own_form_bench.sh EARLIER_BUILD [BUILD, default build/release] [runs, 5]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 EARLIER_BUILD [BUILD] [runs]" >&2; exit 2; }
earlier=$(cd "$1" && pwd)
build=$(cd "${2:-$root/build/release}" && pwd)
runs=${3:-5}
sterngarten=/usr/share/stellarium/scenery3d/Sterngarten/Sterngarten_Wien_innerArea.obj
for tree in "$earlier" "$build"; do
    for needed in "$tree/quillform" "$tree/tests/converter/conversion_bench"; do
        [ -x "$needed" ] || { echo "missing: $needed (build the tree)" >&2; exit 2; }
    done
done
[ -e "$sterngarten" ] || { echo "missing: $sterngarten (scripts/install_deps.sh bench)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work

# The figure a conversion_bench line gives: "conversion 1.234 s ..." or
# "with materials: 1.234 s ...".
bench_seconds() { # tree, line prefix, arguments...
    local tree=$1 prefix=$2
    shift 2
    "$tree/tests/converter/conversion_bench" "$@" | awk -v p="$prefix" 'index($0, p) == 1 {
        for (i = 1; i <= NF; ++i) if ($(i + 1) == "s") { print $i; exit } }'
}

# A batch run of Sterngarten beside its library and maps, in seconds.
sterngarten_seconds() { # tree
    local start end
    start=${EPOCHREALTIME/./}
    (cd "$work/sterngarten" && "$1/quillform" --batch model.obj model.jpg model.wrl > /dev/null)
    end=${EPOCHREALTIME/./}
    awk -v t=$((end - start)) 'BEGIN { printf "%.4f\n", t / 1e6 }'
}
mkdir "$work/sterngarten"
for file in "${sterngarten%.obj}".mtl "${sterngarten%.obj}"; do ln -s "$file" "$work/sterngarten/"; done
ln -s "$sterngarten" "$work/sterngarten/model.obj"

median() { sort -n | awk '{ t[NR] = $1 } END { printf "%.3f", t[int((NR + 1) / 2)] }'; }

# `runs` runs of a measure per build, the builds taking turns; prints both medians and
# their ratio.
side_by_side() { # label, measure function, its arguments after the tree...
    local label=$1 measure=$2 i
    shift 2
    : > "$work/earlier.times"
    : > "$work/build.times"
    for ((i = 0; i < runs; ++i)); do
        "$measure" "$earlier" "$@" >> "$work/earlier.times"
        "$measure" "$build" "$@" >> "$work/build.times"
    done
    local a b
    a=$(median < "$work/earlier.times")
    b=$(median < "$work/build.times")
    printf '  %-52s %8s s %8s s   ratio %s\n' "$label" "$a" "$b" \
        "$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b / a }')"
}

echo "== medians of $runs runs each: the earlier build, this build, and this build's ratio"
side_by_side "the 2M-triangle grid" bench_seconds "conversion "
side_by_side "the grid, 1000 materials changing every 100 faces" bench_seconds "with materials:" \
    --materials
side_by_side "Sterngarten with its 21 materials (--batch)" sterngarten_seconds
echo "== this build: own form with colours and normals against the template's form"
"$build/tests/converter/conversion_bench" --own-form | sed 's/^/  /'
