#!/usr/bin/env bash
# Builds the program and starts it on the current X display.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install_deps.sh run
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/release --target quillform -j"$(nproc)"
exec build/release/quillform
