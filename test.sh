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
scripts/check_format.sh || status=1
mkdir -p build
build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQF_WERROR=ON || exit 1
build build/asan -DCMAKE_BUILD_TYPE=Debug -DQF_SANITIZE=address -DQF_FUZZ=ON -DQF_WERROR=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ || exit 1
build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQF_SANITIZE=thread -DQF_WERROR=ON || exit 1

echo "== tests (release build)"
(cd build/release && ctest --output-on-failure -j"$jobs" -L 'unit|threads|batch|e2e|package') ||
    status=1
echo "== tests under AddressSanitizer+UndefinedBehaviorSanitizer, and fuzzing"
(cd build/asan && ctest --output-on-failure -j"$jobs" -L 'unit|threads|batch|fuzz') || status=1
echo "== thread tests under ThreadSanitizer"
(cd build/tsan && ctest --output-on-failure -j"$jobs" -L 'threads|batch') || status=1
exit $status
