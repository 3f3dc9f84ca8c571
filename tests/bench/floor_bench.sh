#!/usr/bin/env bash
# Benchmark (not a test: run by hand, never by CTest): the conversion against a minimal
# buffered converter, the floor, built with g++ -O2 from its source in the same run.
#
# Each input is converted by `quillform --batch` and by the floor as whole processes,
# start-up included, with the page cache warm, in rounds of A B A B: pinned to one
# processor (the single-core figures), then to two (the second-core figure). Each figure
# is the median of the rounds, with the least and the most; the ratio is quillform's
# median over the floor's. An untimed run of each program first gives quillform's peak
# memory (the maximum resident set, from GNU time), what it adds over an empty run (a
# model of no bytes, which stops at its first read), where perf counts system calls the
# reads, writes and seeks, and the scenes, which are checked:
# - against the floor's scene (`scene_check compare`): the same points, texture points
#   and faces, in the forms where the two programs legitimately differ, which it names
#   (the template, CR LF, the point 0 0 0 after the model's, v written as 1 - v,
#   polygons cut into triangles that cover them);
# - for models of triangles, every coordIndex and texCoordIndex line against the model
#   itself (`scene_check indices`, which streams both files).
# The floor writes the one-texture scene. So each model is converted alone in its folder
# (where the program finds no library and writes that scene too) and, when it has
# materials, also beside its library, as the scene of its materials, timed against the
# same floor.
#
# Inputs, made in the scratch folder (bench_models writes the same bytes on every run):
#   triangle        a one-triangle model
#   sterngarten     Debian stellarium-data's Sterngarten (6.6 MB, 21 materials, 15 maps)
#   grid            2,000,000 textured triangles (conversion_bench's grid, 134.6 MB)
#   quads           1,000,000 quadrilaterals
#   octagons        250,000 octagons, half of them concave
#   materials-100   the grid, its material changing every 100 faces (1,000 colours)
#   materials-1     the grid, its material changing on every face
#   big (--big)     21,169,201 points and 42,320,000 triangles in 4.9 GB (past 2^24
#                   points and 2^32 bytes): about 10 minutes, and 13 GB of disk
# It ends with one table and a line for each goal, met or not met; a figure never fails
# it, a failed conversion does.
#
# Usage: tests/bench/floor_bench.sh [--build DIR] [--quillform PROGRAM] [--floor SOURCE]
#            [--rounds N] [--cores A,B] [--only NAME,...] [--big] [--scratch DIR] [--keep]
#   --build      the built tree that holds tests/bench/bench_models and scene_check
#                (default build/release)
#   --quillform  the program to measure (default: the build tree's)
#   --floor      the floor's source (default $FLOOR_SOURCE, else
#                shared/bench/obj2wrl_floor.cpp beside the checkout, where one exists)
#   --rounds     timed rounds of each input (default 5)
#   --cores      the two processors to pin to, the first alone for the single-core
#                figures (default: the last two this shell may use)
#   --only       these inputs only; --big adds the big model to all the others
#   --scratch    the folder for inputs and scenes (default a new one in $TMPDIR or /tmp,
#                removed at the end unless --keep)
# `scripts/install_deps.sh bench` installs what it needs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build/release
program=""
floor_source=${FLOOR_SOURCE:-}
rounds=5
cores=""
only=""
big=0
scratch=""
keep=0
usage() {
    sed -n '/^# Usage:/,/^# `scripts/p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$2 && shift 2 ;;
    --quillform) program=$2 && shift 2 ;;
    --floor) floor_source=$2 && shift 2 ;;
    --rounds) rounds=$2 && shift 2 ;;
    --cores) cores=$2 && shift 2 ;;
    --only) only=$2 && shift 2 ;;
    --big) big=1 && shift ;;
    --scratch) scratch=$2 && shift 2 ;;
    --keep) keep=1 && shift ;;
    *) usage ;;
    esac
done
fail() {
    echo "floor_bench: $*" >&2
    exit 1
}
build=$(cd "$build" && pwd)
program=${program:-$build/quillform}
bench_models=$build/tests/bench/bench_models
scene_check=$build/tests/bench/scene_check
sterngarten=/usr/share/stellarium/scenery3d/Sterngarten/Sterngarten_Wien_innerArea.obj
if [ -z "$floor_source" ]; then
    candidate=$root/../shared/bench/obj2wrl_floor.cpp
    [ -f "$candidate" ] && floor_source=$candidate
fi
[ -n "$floor_source" ] && [ -f "$floor_source" ] ||
    fail "no floor source (--floor SOURCE or FLOOR_SOURCE)"
for needed in "$program" "$bench_models" "$scene_check"; do
    [ -x "$needed" ] || fail "missing: $needed (build the tree first)"
done
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || usage

all=(triangle sterngarten grid quads octagons materials-100 materials-1)
[ $big -eq 1 ] && all+=(big)
[ -n "$only" ] && IFS=, read -r -a all <<< "$only"
for name in "${all[@]}"; do
    [[ " triangle sterngarten grid quads octagons materials-100 materials-1 big " == *" $name "* ]] ||
        fail "unknown input '$name'"
done

# The processors this shell may use, one per line ("0-3,8" becomes 0 1 2 3 8).
allowed_cpus() {
    taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
        awk -F- '{ to = NF > 1 ? $2 : $1; for (c = $1; c <= to; ++c) print c }'
}
if [ -z "$cores" ]; then
    mapfile -t cpus < <(allowed_cpus)
    cores=${cpus[-1]}
    [ ${#cpus[@]} -ge 2 ] && cores=${cpus[-2]},${cpus[-1]}
fi
one_core=${cores%%,*}
two_cores=""
[[ "$cores" == *,* ]] && two_cores=$cores
pins=(one)
[ -n "$two_cores" ] && pins+=(two)
cpus_of() { [ "$1" = one ] && echo "$one_core" || echo "$two_cores"; }

if [ -z "$scratch" ]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/floor-bench.XXXXXX")
else
    mkdir -p "$scratch"
    scratch=$(cd "$scratch" && pwd)
fi
cleanup() { [ $keep -eq 1 ] || rm -rf "$scratch"; }
trap cleanup EXIT
mkdir -p "$scratch/in" "$scratch/run" "$scratch/tmp" "$scratch/log"
export TMPDIR=$scratch/tmp
cd "$scratch/run"

floor=$scratch/floor
g++ -O2 -o "$floor" "$floor_source" || fail "the floor did not build from $floor_source"

# perf counts system calls where its tracepoints can be read.
perf_events=syscalls:sys_enter_read,syscalls:sys_enter_pread64,syscalls:sys_enter_write,syscalls:sys_enter_pwrite64,syscalls:sys_enter_lseek
have_perf=0
command -v perf > /dev/null 2>&1 && perf stat -x, -o /dev/null -e "$perf_events" -- true 2> /dev/null &&
    have_perf=1

echo "== floor_bench: $("$program" --version 2>/dev/null || echo quillform) at $program"
echo "  floor: $floor_source (sha256 $(sha256sum "$floor_source" | cut -c1-16)), g++ -O2"
echo "  machine: $(nproc) processors ($(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -n1))," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg); pinned to processor $one_core${two_cores:+, then $two_cores}"
echo "  $rounds rounds of A B A B per input; times in ms, median (least-most)"
[ $have_perf -eq 1 ] || echo "  perf cannot count system calls here: no read/write/seek counts"

# ---- measuring

# Microseconds between two EPOCHREALTIME readings.
elapsed() { echo $((${2/./} - ${1/./})); }

# One run of a command pinned to `cpus`, timed from fork to exit; its scene is removed
# afterwards, so that the page cache keeps the inputs rather than old scenes.
timed_run() { # cpus, command... (whose last argument is the scene)
    local cpus=$1 scene=${*: -1}
    shift
    (
        taskset -pc "$cpus" $BASHPID > /dev/null
        start=$EPOCHREALTIME
        "$@" > /dev/null 2>&1 || exit 1
        end=$EPOCHREALTIME
        elapsed "$start" "$end"
    ) || fail "failed: $*"
    rm -f "$scene"
}

# "median least most" of the numbers on standard input.
stats() { sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)], t[1], t[NR] }'; }

# Milliseconds of microseconds, in the table's form.
ms() { awk -v t="$1" 'BEGIN { v = t / 1000; printf(v >= 1000 ? "%.0f" : "%.1f", v) }'; }
# "median (least-most)" in ms of the samples of `key`.
spread() { # key
    local median least most
    read -r median least most <<< "$(tr ' ' '\n' <<< "${samples[$1]# }" | stats)"
    echo "$(ms "$median") ($(ms "$least")-$(ms "$most"))"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The untimed run: peak memory (kB) and, with perf, the counts of reads, writes and seeks,
# left in log/KEY.peak and log/KEY.calls; the program's screen in log/KEY.out.
facts_run() { # key, command...
    local log=$scratch/log/$1 status=0
    shift
    if [ $have_perf -eq 1 ]; then
        perf stat -x, -o "$log.perf" -e "$perf_events" -- \
            /usr/bin/time -f '%M' -o "$log.time" "$@" > "$log.out" 2> "$log.err" || status=$?
        awk -F, '$3 ~ /read/ { r += $1 } $3 ~ /write/ { w += $1 } $3 ~ /lseek/ { s += $1 }
            END { printf "%d %d %d\n", r, w, s }' "$log.perf" > "$log.calls"
    else
        /usr/bin/time -f '%M' -o "$log.time" "$@" > "$log.out" 2> "$log.err" || status=$?
        echo "- - -" > "$log.calls"
    fi
    tail -n 1 "$log.time" > "$log.peak"
    return $status
}

empty_peak() {
    : > "$scratch/in/empty.obj"
    local i
    for ((i = 0; i < 5; ++i)); do
        facts_run empty "$program" --batch "$scratch/in/empty.obj" model.jpg empty.wrl || true
        cat "$scratch/log/empty.peak"
    done | stats | cut -d' ' -f1
}
empty_kb=$(empty_peak)
echo "  an empty run (a model of no bytes) peaks at $(awk -v k="$empty_kb" 'BEGIN { printf "%.1f", k / 1024 }') MB"

# ---- the inputs

declare -A label model library_model check_indices
label=([triangle]="one triangle" [sterngarten]="Sterngarten" [grid]="2M-triangle grid"
    [quads]="1M quads" [octagons]="250k octagons" [materials-100]="material / 100 faces"
    [materials-1]="material / face" [big]="5 GB model")

# Makes the input `name`: in/NAME/ holds the model alone, in/NAME.lib/ the model beside
# its library (models with materials).
prepare() { # name
    local name=$1 dir=$scratch/in/$1 made
    mkdir -p "$dir"
    model[$name]=$dir/model.obj
    library_model[$name]=""
    check_indices[$name]=1
    if [ "$name" = sterngarten ]; then
        model[$name]=$dir/${sterngarten##*/}
        ln -sf "$sterngarten" "${model[$name]}"
        mkdir -p "$dir.lib"
        for file in "$sterngarten" "${sterngarten%.obj}.mtl" "${sterngarten%.obj}"; do
            ln -sf "$file" "$dir.lib/"
        done
        library_model[$name]=$dir.lib/${sterngarten##*/}
        echo "  Sterngarten: $sterngarten and, beside it, its library and maps"
        return
    fi
    # Polygons: the floor keeps them whole, and `compare` checks the cut.
    [ "$name" = quads ] || [ "$name" = octagons ] && check_indices[$name]=0
    made=$("$bench_models" "$name" "${model[$name]}") || fail "bench_models $name failed"
    echo "  $made; sha256 $(sha256sum "${model[$name]}" | cut -c1-16)"
    if [[ $name == materials-* ]]; then
        mkdir -p "$dir.lib"
        ln -sf "${model[$name]}" "$dir.lib/model.obj"
        "$bench_models" library "$dir.lib/model.mtl" > /dev/null
        library_model[$name]=$dir.lib/model.obj
    fi
}

# ---- one input

declare -A samples peak calls scene_state row_of
rows=()

# Checks the scenes of the untimed runs and leaves the verdict in `checked`: ok, DIFFER
# (the checker's lines above say where) or unchecked (the checker could not read them).
checked=""
run_check() { # what, scene_check's arguments...
    local what=$1 status
    shift
    "$scene_check" "$@" | sed "s/^/  $what/" && return
    status=$?
    [ $status -eq 1 ] && checked=DIFFER
    [ $status -ne 1 ] && [ "$checked" = ok ] && checked=unchecked
    return 0
}
check_scenes() { # name
    local name=$1
    checked=ok
    [ "$name" = big ] || run_check "" compare q.wrl f.wrl
    if [ "${check_indices[$name]}" -eq 1 ]; then
        run_check "quillform " indices "${model[$name]}" q.wrl
        [ "$name" != big ] || run_check "floor " indices "${model[$name]}" f.wrl
    fi
}

measure() { # name
    local name=$1 variants=(q) round pin variant mb
    [ -n "${library_model[$name]}" ] && variants+=(m)
    variants+=(f)
    mb=$(awk -v s="$(stat -L -c %s "${model[$name]}")" 'BEGIN { printf "%.1f", s / 1e6 }')
    echo "== ${label[$name]} ($mb MB of OBJ)"
    cat "${model[$name]}" > /dev/null # the page cache, warm

    # The untimed runs: memory, system calls, scenes.
    facts_run "$name.q" "$program" --batch "${model[$name]}" model.jpg q.wrl ||
        fail "quillform failed on ${model[$name]}: $(tail -n 1 "$scratch/log/$name.q.err")"
    facts_run "$name.f" "$floor" "${model[$name]}" f.wrl model.jpg || fail "the floor failed on ${model[$name]}"
    if [[ " ${variants[*]} " == *" m "* ]]; then
        echo "  alone: $(grep -o 'material library not read: .*' "$scratch/log/$name.q.out" ||
            echo "the library WAS read")"
        facts_run "$name.m" "$program" --batch "${library_model[$name]}" model.jpg m.wrl ||
            fail "quillform failed on ${library_model[$name]}"
        echo "  beside its library: $(grep -o "scene uses the model's materials: [0-9]*" \
            "$scratch/log/$name.m.out" || echo "NOT the scene of its materials")," \
            "$(grep -c '^Shape {' m.wrl) Shapes"
        rm -f m.wrl
    fi
    check_scenes "$name"
    rm -f q.wrl f.wrl

    for ((round = 0; round < rounds; ++round)); do
        for pin in "${pins[@]}"; do
            for variant in "${variants[@]}"; do
                cpus=$(cpus_of $pin)
                if [ "$variant" = q ]; then
                    run=("$program" --batch "${model[$name]}" model.jpg q.wrl)
                elif [ "$variant" = m ]; then
                    run=("$program" --batch "${library_model[$name]}" model.jpg m.wrl)
                else
                    run=("$floor" "${model[$name]}" f.wrl model.jpg)
                fi
                samples[$name.$variant.$pin]+=" $(timed_run "$cpus" "${run[@]}")"
            done
        done
    done

    for variant in "${variants[@]}"; do
        [ "$variant" = f ] && continue
        rows+=("$name.$variant")
        row_of[$name.$variant]="$name $mb"
        scene_state[$name.$variant]=$checked
        [ "$variant" = m ] && scene_state[$name.$variant]=-
    done
    for variant in "${variants[@]}"; do
        local line="  $(printf '%-20s' "$(variant_name "$variant")")"
        for pin in "${pins[@]}"; do
            line+="  $pin core$([ $pin = one ] || echo s): $(spread "$name.$variant.$pin")"
        done
        peak[$name.$variant]=$(cat "$scratch/log/$name.$variant.peak")
        calls[$name.$variant]=$(cat "$scratch/log/$name.$variant.calls")
        read -r reads writes seeks <<< "${calls[$name.$variant]}"
        line+="  peak $(awk -v k="${peak[$name.$variant]}" 'BEGIN { printf "%.1f", k / 1024 }') MB"
        line+="  reads $reads writes $writes seeks $seeks"
        echo "$line"
    done
}
variant_name() { # q, m or f
    local -A names=([q]="quillform" [m]="quillform, materials" [f]="floor")
    echo "${names[$1]}"
}

for name in "${all[@]}"; do
    echo "== preparing ${label[$name]}"
    if [ "$name" = sterngarten ] && [ ! -f "$sterngarten" ]; then
        echo "  skipped: no $sterngarten (scripts/install_deps.sh bench installs stellarium-data)"
        continue
    fi
    if [ "$name" = big ]; then
        free_kb=$(df -Pk "$scratch" | awk 'NR == 2 { print $4 }')
        if [ "$free_kb" -lt $((16 * 1024 * 1024)) ]; then
            echo "  skipped: $((free_kb / 1024 / 1024)) GB free in $scratch, the big model needs 16 (13 at its peak)"
            continue
        fi
    fi
    prepare "$name"
    measure "$name"
    rm -rf "$scratch/in/$name" "$scratch/in/$name.lib"
done

# ---- the table and the goals

median_of() { tr ' ' '\n' <<< "${samples[$1]# }" | stats | cut -d' ' -f1; }
added_mb() { awk -v k="${peak[$1]}" -v e="$empty_kb" 'BEGIN { a = (k - e) / 1024; printf("%.1f", (a > -0.05 && a < 0.05) ? 0 : a) }'; }

echo
echo "== the figures (ms: median (least-most) of $rounds rounds; ratio of the medians)"
printf '%-21s %-12s %7s  %-22s %-22s %6s  %-22s %-22s %6s  %7s %8s  %-26s %s\n' input scene "OBJ MB" \
    "floor, 1 core" "quillform, 1 core" ratio "floor, 2 cores" "quillform, 2 cores" ratio \
    "peak MB" "added MB" "reads/writes/seeks" check
declare -A ratio_one ratio_two added
for row in "${rows[@]}"; do
    read -r name mb <<< "${row_of[$row]}"
    variant=${row##*.}
    cells=()
    for pin in one two; do
        if [[ " ${pins[*]} " != *" $pin "* ]]; then
            cells+=(- - -)
            continue
        fi
        for who in f "$variant"; do
            cell=$(spread "$name.$who.$pin")
            cells+=("$cell")
        done
        r=$(ratio "$(median_of "$name.$variant.$pin")" "$(median_of "$name.f.$pin")")
        cells+=("$r")
        [ $pin = one ] && ratio_one[$row]=$r || ratio_two[$row]=$r
    done
    added[$row]=$(added_mb "$row")
    printf '%-21s %-12s %7s  %-22s %-22s %6s  %-22s %-22s %6s  %7s %8s  %-26s %s\n' "${label[$name]}" \
        "$([ "$variant" = m ] && echo materials || echo "one texture")" "$mb" "${cells[@]}" \
        "$(awk -v k="${peak[$row]}" 'BEGIN { printf "%.1f", k / 1024 }')" "${added[$row]}" \
        "$(tr ' ' / <<< "${calls[$row]}")" "${scene_state[$row]}"
done
echo "  floor: peak MB, reads/writes of the one-texture rows' floor runs:"
for row in "${rows[@]}"; do
    name=${row%.*}
    [ "${row##*.}" = q ] || continue
    printf '    %-21s %7s MB  %s\n' "${label[$name]}" \
        "$(awk -v k="${peak[$name.f]}" 'BEGIN { printf "%.1f", k / 1024 }')" "$(tr ' ' / <<< "${calls[$name.f]}")"
done

# One line per goal: "met" or "not met", with the figures that decide it: each of a
# few rows, or how many rows are within the limit and the worst.
goal() { # text, rows, figure array name, limit
    local text=$1 limit=$4 row verdict=met listed="" figure within=0 count=0 worst=""
    local -n figures=$3
    for row in $2; do
        [ -n "${figures[$row]:-}" ] || continue
        figure=${figures[$row]}
        count=$((count + 1))
        listed+="$(row_label "$row") $figure; "
        if awk -v f="$figure" -v l="$limit" 'BEGIN { exit !(f <= l) }'; then
            within=$((within + 1))
        else
            verdict="not met"
        fi
        [ -n "$worst" ] && awk -v f="$figure" -v w="${figures[$worst]}" 'BEGIN { exit !(f <= w) }' ||
            worst=$row
    done
    if [ $count -eq 0 ]; then
        echo "  $text: not measured"
    elif [ $count -le 3 ]; then
        echo "  $text: $verdict (${listed%; })"
    else
        echo "  $text: $verdict ($within of $count rows within; the worst: $(row_label "$worst") ${figures[$worst]})"
    fi
}
row_label() { echo "${label[${1%.*}]}$([ "${1##*.}" = m ] && echo ", materials")"; }

small_rows=""
for row in "${rows[@]}"; do [ "${row%.*}" = big ] || small_rows+=" $row"; done
echo
echo "== the goals"
goal "every input within 2x the floor, one core" "$small_rows" ratio_one 2
goal "Sterngarten and the grid within 1.5x with a second core" "sterngarten.q grid.q" ratio_two 1.5
goal "at most 16 MB added, every input" "$small_rows" added 16
if [ -n "${ratio_one[big.q]:-}" ]; then
    verdict=met
    awk -v r="${ratio_one[big.q]}" -v a="${added[big.q]}" 'BEGIN { exit !(r <= 2.2 && a <= 16) }' ||
        verdict="not met"
    [ "${scene_state[big.q]}" = ok ] || verdict="not met"
    echo "  the 5 GB model correct, within 2.2x and at most 16 MB added: $verdict" \
        "(index lines ${scene_state[big.q]}, ratio ${ratio_one[big.q]}, ${added[big.q]} MB added)"
else
    echo "  the 5 GB model correct, within 2.2x and at most 16 MB added: not measured (--big)"
fi
