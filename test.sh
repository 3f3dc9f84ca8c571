#!/usr/bin/env bash
# Checks the formatting of the sources, then builds with warnings as errors and runs
# every test: unit, thread, batch, end-to-end and package tests (the Debian package
# built, checked with lintian and installed) on the normal build, the unit,
# thread and batch tests again under AddressSanitizer+UndefinedBehaviorSanitizer
# (with clang, which also builds the fuzz targets), and the thread and batch tests
# under ThreadSanitizer. Prints CTest's summary of each run; fails if any run failed.
set -uo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh test || exit 1
jobs=$(nproc)
export ASAN_OPTIONS=abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

build() { # directory, cmake options...
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
    if ! cmake --build "$dir" -j"$jobs" > "$dir.build.log" 2>&1; then
        tail -n 60 "$dir.build.log"
        return 1
    fi
    grep -E 'warning:' "$dir.build.log" || true
}

status=0
echo "== format check"
if scripts/check_format.sh; then format=passed; else
    format=FAILED
    status=1
fi
mkdir -p build
build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQF_WERROR=ON || exit 1
build build/asan -DCMAKE_BUILD_TYPE=Debug -DQF_SANITIZE=address -DQF_FUZZ=ON -DQF_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ || exit 1
build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQF_SANITIZE=thread -DQF_WERROR=ON || exit 1

# A run's verdict goes into the recap at the end, where a reader of only the last lines
# of the log (a CI page) still sees which tree failed and which of its tests.
recap=("format check: $format")
run_tests() { # directory, title, labels
    local dir=$1 title=$2 labels=$3
    echo "== $title"
    if (cd "$dir" && ctest --output-on-failure -j"$jobs" -L "$labels"); then
        recap+=("$title: passed")
        return
    fi
    status=1
    recap+=("$title: FAILED")
    local failed=$dir/Testing/Temporary/LastTestsFailed.log
    if [ -s "$failed" ]; then
        while IFS= read -r line; do recap+=("    $line"); done < "$failed"
    fi
    # The last lines each failed test printed, which say why it failed.
    local tails
    tails=$(awk -v keep=20 '
        / Testing: / { name = $3 }
        /^Output:$/ { getline; n = 0; inside = 1; next }
        /^<end of output>$/ { inside = 0; output[name] = ""
            for (i = (n > keep ? n - keep : 0); i < n; i++) output[name] = output[name] "      " line[i] "\n" }
        inside { line[n++] = $0 }
        /^Test [A-Z]/ && !/^Test Passed/ { printf "    %s, its last lines:\n%s", name, output[name] }
    ' "$dir/Testing/Temporary/LastTest.log" 2> /dev/null)
    [ -z "$tails" ] || recap+=("$tails")
}
run_tests build/release "tests (release build)" 'unit|threads|batch|e2e|package'
run_tests build/asan "tests under AddressSanitizer+UndefinedBehaviorSanitizer, and fuzzing" \
    'unit|threads|batch|fuzz'
run_tests build/tsan "thread tests under ThreadSanitizer" 'threads|batch'
echo "== recap"
printf '%s\n' "${recap[@]}"
exit $status
