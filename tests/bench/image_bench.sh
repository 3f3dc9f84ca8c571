#!/usr/bin/env bash
# Benchmark (not a test): each image of the hostile image set, the large ones near the
# limits included, converted alone by a batch run; for each, what became of it, the
# run's wall time and the peak resident memory of the whole process tree (the
# converter and its image helper), then the largest peak of all. Given a second build
# tree (an older program, say), each image is converted by both, side by side.
# Usage: tests/bench/image_bench.sh [build directory, default build/release] [other build]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
other=${2:+$(cd "$2" && pwd)}
maker=$build/tests/converter/make_hostile_images
peak=$build/tests/converter/tree_peak
for needed in "$build/quillform" "$maker" "$peak" ${other:+"$other/quillform"}; do
    [ -e "$needed" ] || { echo "missing: $needed (build the tree first)" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR" "$work/images"
cd "$work/images"
"$maker" . --large

# One run: the image's note (or "as is") and the tree's figures.
run() { # program image
    rm -rf out && mkdir out
    printf 'newmtl a\nmap_Kd %s\nnewmtl b\nKd 1 0 0\n' "$2" > one.mtl
    printf 'mtllib one.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nusemtl a\nf 1/1 2/2 3/3\nusemtl b\nf 1/1 2/2 3/3\n' > one.obj
    local figures note
    figures=$("$peak" "$1" --batch one.obj tex.jpg out/one.wrl 2>&1 > run.txt) || true
    note=$(grep -E '^ texture (converted|not)' run.txt | sed 's/^ texture //' | cut -c1-60)
    echo "${figures:-?} | ${note:-as is}"
}

largest=0
printf '%-18s %s\n' image "figures | what became of it"
while IFS='|' read -r name _; do
    line=$(run "$build/quillform" "$name")
    printf '%-18s %s\n' "$name" "$line"
    [ -z "$other" ] || printf '%-18s %s\n' "  (other)" "$(run "$other/quillform" "$name")"
    kb=$(echo "$line" | sed -n 's/^[0-9.]* s, \([0-9]*\) kB.*/\1/p')
    [ -z "$kb" ] || [ "$kb" -le "$largest" ] || largest=$kb
done < expected.txt
echo "largest peak of the process tree: $largest kB"
